// Whether this install can apply updates in place. On Windows it always can; here an update
// replaces the install folder by a rename beside it, so that folder and the one holding it
// must be writable by the user.
#pragma once

#include <expected>
#include <filesystem>

#include "desktop/context/command_context.hpp"
#include "desktop/records/app_error.hpp"

namespace desktop::commands {

// True when `install_dir` and its parent folder can be written.
bool can_replace_install(const std::filesystem::path& install_dir);

// The self-update plugin's install folder tested with can_replace_install; true where no
// plugin runs, since the front-end treats an unknown answer as supported anyway.
std::expected<bool, AppError> update_self_supported(const context::CommandContext& context);

} // namespace desktop::commands
