// Where the SideFX Launcher's command-line installer is, and whether this machine has it.
#pragma once

#include <filesystem>
#include <optional>

#include "desktop/context/command_context.hpp"

namespace desktop::commands {

// The installer at the host's fixed place (base::endpoints::sidefx_launcher_cli) when anything
// exists there; none otherwise. No other place is searched.
std::optional<std::filesystem::path> launcher_cli_path();

// `sidefx_has_launcher_cli`: whether launcher_cli_path finds it. Never fails.
bool sidefx_has_launcher_cli(const CommandContext& context);

} // namespace desktop::commands
