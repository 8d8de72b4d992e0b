#include "desktop/projects/package_sync.hpp"

#include <fmt/format.h>

#include "base/log/log.hpp"
#include "desktop/api/credentials_store.hpp"
#include "desktop/packages/package_store.hpp"
#include "desktop/projects/project_manifest.hpp"
#include "desktop/records/error_chain.hpp"
#include "zel/core/project/project.hpp"
#include "zel/core/sync/project_sync.hpp"

namespace desktop::projects {
namespace {

constexpr std::string_view kZelTarget = "brackenfold_desktop_lib::commands::zel";

AppError package_error(std::string message) {
  return AppError{ErrorCode::PackageError, std::move(message), std::nullopt, std::nullopt};
}

void log_sync_report(std::string_view label, const zel::core::SyncOutcomes& report) {
  if (report.empty())
    return;
  std::size_t fresh = 0;
  std::size_t path = 0;
  for (const auto& [name, outcome] : report) {
    if (outcome.source && std::holds_alternative<zel::core::LockedPathSource>(*outcome.source))
      ++path;
    else if (outcome.checksum)
      ++fresh;
  }
  base::log::info(kZelTarget, "[{}] sync complete: {} package(s) — {} fresh, {} cached, {} path",
                  label, report.size(), fresh, report.size() - fresh - path, path);
  for (const auto& [name, outcome] : report) {
    std::string how = "cache hit";
    if (outcome.source && std::holds_alternative<zel::core::LockedPathSource>(*outcome.source))
      how = "path dep at " + std::get<zel::core::LockedPathSource>(*outcome.source).path.string();
    else if (outcome.checksum)
      how = fmt::format("fresh (sha256 {}…)", outcome.checksum->substr(0, 12));
    base::log::debug(kZelTarget, "[{}]   {} @ {} → {}", label, name, outcome.installed.version,
                     how);
  }
}

} // namespace

std::string install_packages_error(std::string_view project_name, std::string_view failure) {
  constexpr std::string_view kMissing = "missing field `";
  if (const auto at = failure.find(kMissing); at != std::string_view::npos) {
    const auto start = at + kMissing.size();
    if (const auto end = failure.find('`', start); end != std::string_view::npos) {
      return fmt::format(
          "A package in project '{}' was published with an outdated manifest format (missing "
          "required field '{}'). The package creator needs to republish it with a current "
          "version of ZEL. See the desktop logs to identify which package failed.",
          project_name, failure.substr(start, end - start));
    }
  }
  return fmt::format("Failed to install packages for project '{}': {}", project_name, failure);
}

std::expected<void, AppError> sync_project_packages(const std::filesystem::path& folder,
                                                    const Project& project) {
  if (base::log::enabled(kSetupTarget, base::log::Level::Info))
    base::log::info(kSetupTarget, "Starting package sync for project '{}' ({} packages)",
                    project.name, effective_package_ids(project).size());
  base::log::debug(kSetupTarget, "Creating ProjectManager at {}", folder.string());
  auto store = packages::open_package_store();
  if (!store)
    return std::unexpected(std::move(store.error()));
  std::optional<std::string> token;
  if (auto stored = api::get_credentials(); stored && *stored)
    token = (*stored)->access_token;
  auto handle = zel::core::open_project_with_options(folder, store->store, store->config, token);
  if (!handle) {
    const std::string text = records::format_error_chain(handle.error());
    base::log::warn(kSetupTarget, "Failed to initialize package manager: {}", text);
    return std::unexpected(package_error("Failed to initialize package manager: " + text));
  }
  auto report = zel::core::sync_project_dependencies(*handle);
  if (!report) {
    const std::string text = records::format_error_chain(report.error());
    base::log::warn(kSetupTarget, "Package sync failed for project '{}': {}", project.name, text);
    return std::unexpected(package_error(install_packages_error(project.name, text)));
  }
  log_sync_report("prepare:" + project.name, *report);
  base::log::info(kSetupTarget, "Package sync completed successfully for project '{}'",
                  project.name);
  return {};
}

} // namespace desktop::projects
