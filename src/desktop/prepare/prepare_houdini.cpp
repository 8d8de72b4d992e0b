#include "desktop/prepare/prepare_houdini.hpp"

#include <fmt/core.h>

#include "base/log/log.hpp"
#include "base/text/utf8.hpp"
#include "desktop/api/cloud_reads.hpp"
#include "desktop/houdini/builds.hpp"
#include "desktop/houdini/discovery.hpp"
#include "desktop/houdini/download.hpp"
#include "desktop/houdini/install.hpp"
#include "desktop/houdini/install_version.hpp"
#include "desktop/houdini/launcher_cli.hpp"
#include "desktop/houdini/launcher_install.hpp"
#include "platform/host.hpp"

namespace desktop::prepare {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTarget = "brackenfold_desktop_lib::commands::project::prepare";

std::vector<std::string_view> version_parts(std::string_view version) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const auto dot = version.find('.', start);
    parts.push_back(version.substr(start, dot - start));
    if (dot == std::string_view::npos)
      return parts;
    start = dot + 1;
  }
}

// The parts from the third on: the build of a precise version ("410.2" of "20.5.410.2").
std::string precise_build(std::string_view version) {
  const auto parts = version_parts(version);
  return std::string(version.substr(parts[0].size() + parts[1].size() + 2));
}

std::string platform_id() {
  return std::string(platform::host().sidefx_build_platform);
}

// The install reports of both routes as installing_houdini events: a finished install carries
// 100 %, the others no numbers.
houdini::SideFxProgressSink install_sink(const PreparationContext& context) {
  return houdini::SideFxProgressSink(
      "project-" + context.project_id, [&context](const SideFxProgressEvent& report) {
        if (report.phase == "install_complete")
          context.emit(PreparationPhase::InstallingHoudini, report.message.value_or(""), 100.0);
        else
          context.emit(PreparationPhase::InstallingHoudini, report.message.value_or(""));
      });
}

std::expected<void, AppError> launcher_route(const PreparationContext& context,
                                             const fs::path& cli) {
  const std::string& version = context.project.houdini_version;
  base::log::info(kTarget, "Installing Houdini {} via Launcher at {}", version,
                  base::text::path_to_utf8_lossy(cli));
  context.emit(PreparationPhase::InstallingHoudini,
               "Installing Houdini via the SideFX Launcher...");
  if (auto installed = houdini::run_launcher_install(cli, version, install_sink(context));
      !installed)
    return installed;
  if (auto verified = houdini::verify_launcher_install(cli, version); !verified)
    return verified;
  // The full version, as discovery reads it from the install, so that the build is known as
  // managed.
  record_managed_installation(version, precise_build(version), platform_id());
  return {};
}

std::expected<void, AppError> direct_route(const PreparationContext& context) {
  const Project& project = context.project;
  base::log::debug(kTarget, "Resolving Houdini build via SideFX builds API");
  context.emit(PreparationPhase::FetchingBuilds, "Finding latest Houdini build...");
  auto catalogue = api::fetch_sidefx_builds(
      context.api,
      api::sidefx_prepare_builds_path(project.houdini_version, project.organization_slug));
  if (!catalogue)
    return std::unexpected(std::move(catalogue.error()));
  const houdini::BuildLookup lookup = houdini::resolve_build(*catalogue, project.houdini_version);
  const auto* found = std::get_if<houdini::BuildFound>(&lookup);
  if (found == nullptr)
    return std::unexpected(houdini::build_lookup_error(lookup, project.houdini_version));
  const std::string& version = found->version_key;
  const std::string& build = found->build.build;
  base::log::info(kTarget, "Downloading Houdini build: {} (build {})", version, build);

  const std::string download_id = "project-" + context.project_id;
  const houdini::CancelFlag cancel = context.downloads.register_download(download_id);
  const houdini::SideFxProgressSink download_sink(
      download_id, [&](const SideFxProgressEvent& report) {
        emit_houdini_download_message(context, version, report);
      });
  auto installer = houdini::download_installer(
      context.api, {"houdini", version, build, platform_id(), project.organization_slug}, *cancel,
      download_sink, context.downloads);
  context.downloads.unregister_download(download_id);
  if (!installer)
    return std::unexpected(std::move(installer.error()));

  base::log::info(kTarget, "Installing Houdini build...");
  const std::string full = version + "." + build;
  if (auto installed =
          houdini::install_houdini_build(*installer, full, build, install_sink(context));
      !installed)
    return installed;
  record_managed_installation(full, build, platform_id());
  return {};
}

} // namespace

std::optional<fs::path> launcher_route_for_version(std::optional<fs::path> launcher_cli,
                                                   std::string_view version) {
  if (!launcher_cli)
    return std::nullopt;
  if (version_parts(version).size() >= 3)
    return launcher_cli;
  base::log::debug(kTarget,
                   "Project pins prefix-only Houdini version '{}' — Launcher needs a precise "
                   "build; falling back to direct download",
                   version);
  return std::nullopt;
}

void emit_houdini_download_message(const PreparationContext& context,
                                   std::string_view resolved_version,
                                   const SideFxProgressEvent& report) {
  const auto phase =
      report.phase == "verifying" ? PreparationPhase::Verifying : PreparationPhase::Downloading;
  context.emit(phase,
               report.message.value_or(fmt::format("Downloading Houdini {}...", resolved_version)),
               report.progress, report.bytes_downloaded, report.total_bytes);
}

std::expected<void, AppError> prepare_houdini(const PreparationContext& context) {
  const Project& project = context.project;
  const auto installs = houdini::discover_houdini_installations();
  if (project.houdini_path ||
      houdini::find_installation_for_version(installs, project.houdini_version) != nullptr) {
    base::log::debug(kTarget, "Houdini installation already present for version {}",
                     project.houdini_version);
    return {};
  }
  base::log::debug(kTarget, "No matching installation found for version {}",
                   project.houdini_version);
  if (const auto cli =
          launcher_route_for_version(houdini::launcher_cli_path(), project.houdini_version))
    return launcher_route(context, *cli);
  return direct_route(context);
}

} // namespace desktop::prepare
