#include "desktop/commands/houdini/sidefx_commands.hpp"

#include "base/text/utf8.hpp"
#include "desktop/api/cloud_reads.hpp"
#include "desktop/commands/houdini/sidefx_state.hpp"
#include "desktop/context/managed_state.hpp"
#include "desktop/context/unit_result.hpp"
#include "desktop/houdini/download.hpp"
#include "desktop/houdini/download_manager.hpp"
#include "desktop/houdini/install.hpp"
#include "desktop/houdini/launcher_cli.hpp"
#include "desktop/houdini/launcher_install.hpp"
#include "desktop/houdini/progress.hpp"
#include "desktop/houdini/symbols.hpp"
#include "platform/host.hpp"

namespace desktop::commands::houdini {

std::expected<SideFxBuildsResponse, AppError>
sidefx_list_builds(const context::CommandContext& context, std::optional<std::string> version,
                   std::optional<bool> only_production, std::optional<std::string> organization) {
  auto api = context::managed_state<api::ApiClient>(context);
  if (!api)
    return std::unexpected(std::move(api.error()));
  return api::fetch_sidefx_builds(**api,
                                  api::sidefx_builds_path(version, only_production, organization));
}

std::expected<std::string, AppError>
sidefx_download_build(const context::CommandContext& context, std::string product,
                      std::string version, std::string build, std::optional<std::string> platform,
                      std::optional<std::string> organization) {
  auto state = sidefx_state(context);
  if (!state)
    return std::unexpected(std::move(state.error()));
  const desktop::houdini::InstallerRequest request{
      std::move(product), std::move(version), std::move(build),
      platform.value_or(std::string(platform::host().sidefx_build_platform)),
      std::move(organization)};
  const auto sink = desktop::houdini::SideFxProgressSink::to_front_end(
      context.app, desktop::houdini::installer_download_id(request));
  auto result = desktop::houdini::download_installer_cancellable(*state->api, request, sink,
                                                                 *state->downloads);
  if (!result)
    return std::unexpected(std::move(result.error()));
  return base::text::path_to_utf8_lossy(*result);
}

std::expected<Unit, AppError> sidefx_cancel_download(const context::CommandContext& context,
                                                     std::string download_id) {
  if (auto manager = context::managed_state<desktop::houdini::SideFxDownloadManager>(context))
    (*manager)->cancel_download(download_id);
  return Unit{};
}

std::expected<Unit, AppError> sidefx_install_build(const context::CommandContext& context,
                                                   std::string download_id,
                                                   std::string installer_path, bool accept_eula,
                                                   std::string version, std::string build_number) {
  const auto sink =
      desktop::houdini::SideFxProgressSink::to_front_end(context.app, std::move(download_id));
  return context::to_unit(desktop::houdini::install_managed_build(installer_path, accept_eula,
                                                                  version, build_number, sink));
}

bool sidefx_has_launcher_cli(const context::CommandContext&) {
  return desktop::houdini::launcher_cli_path().has_value();
}

std::expected<Unit, AppError> sidefx_install_via_launcher(const context::CommandContext& context,
                                                          std::string download_id,
                                                          std::string version,
                                                          std::string build_number) {
  const auto sink =
      desktop::houdini::SideFxProgressSink::to_front_end(context.app, std::move(download_id));
  return context::to_unit(
      desktop::houdini::install_build_via_launcher(version, build_number, sink));
}

std::expected<Unit, AppError> sidefx_install_symbols(const context::CommandContext& context,
                                                     std::string version, std::string build_number,
                                                     std::optional<std::string> organization) {
  // The arguments are checked before the application's state, as the front-end sees it.
  if (version.empty() || build_number.empty())
    return std::unexpected(AppError{ErrorCode::ValidationError,
                                    "version and build_number are required", std::nullopt});
  auto state = sidefx_state(context);
  if (!state)
    return std::unexpected(std::move(state.error()));
  return context::to_unit(desktop::houdini::install_build_symbols(
      *state->api, *state->downloads, std::move(version), std::move(build_number),
      std::move(organization),
      desktop::houdini::SideFxProgressSink::front_end_delivery(context.app)));
}

} // namespace desktop::commands::houdini
