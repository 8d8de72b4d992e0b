// The commands over SideFX's builds: the catalogue, installer downloads and their cancel,
// installs (directly or through the Launcher) and debug symbols. Each reports its progress to
// the front-end as "side-fx-progress-event" under the operation's id.
#pragma once

#include <expected>
#include <optional>
#include <string>

#include "desktop/context/command_context.hpp"
#include "desktop/records/app_error.hpp"
#include "desktop/records/sidefx_build.hpp"

namespace desktop::commands::houdini {

// The catalogue for this host's platform, passed through as it came.
std::expected<SideFxBuildsResponse, AppError>
sidefx_list_builds(const context::CommandContext& context, std::optional<std::string> version,
                   std::optional<bool> only_production, std::optional<std::string> organization);

// The installer's path once downloaded and checked. `platform` defaults to this host's id.
std::expected<std::string, AppError> sidefx_download_build(const context::CommandContext& context,
                                                           std::string product, std::string version,
                                                           std::string build,
                                                           std::optional<std::string> platform,
                                                           std::optional<std::string> organization);

// Always null, whether or not such an operation runs.
std::expected<Unit, AppError> sidefx_cancel_download(const context::CommandContext& context,
                                                     std::string download_id);

std::expected<Unit, AppError> sidefx_install_build(const context::CommandContext& context,
                                                   std::string download_id,
                                                   std::string installer_path, bool accept_eula,
                                                   std::string version, std::string build_number);

// Never fails.
bool sidefx_has_launcher_cli(const context::CommandContext& context);

std::expected<Unit, AppError> sidefx_install_via_launcher(const context::CommandContext& context,
                                                          std::string download_id,
                                                          std::string version,
                                                          std::string build_number);

std::expected<Unit, AppError> sidefx_install_symbols(const context::CommandContext& context,
                                                     std::string version, std::string build_number,
                                                     std::optional<std::string> organization);

} // namespace desktop::commands::houdini
