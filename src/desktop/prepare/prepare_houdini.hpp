// The Houdini step of a preparation: nothing when a matching installation is there (or the
// project names a Houdini of its own); otherwise one install, through the SideFX Launcher for a
// precise version when the Launcher is present, else by resolving the build, downloading its
// installer and installing it silently. Progress arrives as preparation events.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string_view>

#include "desktop/prepare/preparation_context.hpp"
#include "desktop/records/app_error.hpp"
#include "desktop/records/sidefx_build.hpp"

namespace desktop::prepare {

// The Launcher's installer when it is there and the version is precise (three or more
// dot-separated parts, empty parts counting); none otherwise, logging why for a prefix-only
// version.
std::optional<std::filesystem::path>
launcher_route_for_version(std::optional<std::filesystem::path> launcher_cli,
                           std::string_view version);

// One download report as a preparation event: "verifying" stays verifying, every other phase
// is downloading; a report without a message reads "Downloading Houdini {version}...".
void emit_houdini_download_message(const PreparationContext& context,
                                   std::string_view resolved_version,
                                   const SideFxProgressEvent& report);

std::expected<void, AppError> prepare_houdini(const PreparationContext& context);

} // namespace desktop::prepare
