#include "desktop/houdini/uninstall.hpp"

#include <system_error>

#include <fmt/core.h>

#include "base/log/log.hpp"
#include "base/text/utf8.hpp"
#include "desktop/houdini/build_in_use.hpp"
#include "desktop/houdini/discovery.hpp"
#include "desktop/houdini/launcher_cli.hpp"
#include "desktop/houdini/uninstall_script.hpp"
#include "platform/host.hpp"
#include "platform/os_error.hpp"
#include "platform/process/captured_output.hpp"

namespace desktop::houdini {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTarget = "brackenfold_desktop_lib::commands::houdini";

AppError houdini_error(std::string message) {
  return AppError{ErrorCode::HoudiniError, std::move(message), std::nullopt};
}

bool path_exists(const fs::path& path) {
  std::error_code ec;
  const auto status = fs::status(path, ec);
  return !ec && fs::exists(status);
}

// Windows: one PowerShell that starts an elevated PowerShell and waits for it.
std::expected<void, AppError> run_powershell_delete(std::span<const std::string> paths) {
  std::vector<std::string> commands;
  for (const auto& path : paths) {
    const auto cli = launcher_cli_path();
    const std::string cli_text = cli ? base::text::path_to_utf8_lossy(*cli) : std::string();
    commands.push_back(elevated_delete_command(path, cli ? std::optional<std::string_view>(cli_text)
                                                         : std::nullopt));
  }
  platform::SpawnOptions options;
  options.program = "powershell";
  options.args = {"-NoProfile", "-Command", elevated_delete_script(commands)};
  options.in = platform::Stdio::null();
  options.out = platform::Stdio::pipe();
  options.err = platform::Stdio::pipe();
  options.hide_console_window = true;
  auto child = platform::spawn(options);
  if (!child)
    return std::unexpected(
        houdini_error("Failed to run elevated delete: " + child.error().message()));
  auto output = platform::wait_with_output(*child);
  if (!output)
    return std::unexpected(
        houdini_error("Failed to run elevated delete: " + platform::os_error_text(output.error())));
  if (!output->status.success())
    return std::unexpected(
        houdini_error("Failed to delete installation: " + base::text::to_utf8_lossy(output->err)));
  return {};
}

// Hosts where the user's own installs need no administrator: the same steps, run directly.
void run_direct_delete(std::span<const std::string> paths) {
  for (const auto& path : paths) {
    if (const auto cli = launcher_cli_path()) {
      platform::SpawnOptions options;
      options.program = *cli;
      options.args = {"uninstall", path};
      options.in = platform::Stdio::null();
      options.out = platform::Stdio::null();
      options.err = platform::Stdio::null();
      if (auto child = platform::spawn(options))
        (void)child->wait();
    }
    std::error_code ec;
    if (path_exists(path))
      fs::remove_all(path, ec);
  }
}

std::vector<std::string> still_present(std::span<const std::string> paths) {
  std::vector<std::string> left;
  for (const auto& path : paths)
    if (path_exists(path))
      left.push_back(path);
  return left;
}

// The discovered installations the paths name, in order; the first path that names none
// refuses them all.
std::expected<std::vector<HoudiniInstallation>, AppError>
discovered_installations(std::span<const std::string> paths) {
  const auto list = discover_houdini_installations();
  std::vector<HoudiniInstallation> found;
  for (const auto& path : paths) {
    const auto* install = discovered_installation(list, path);
    if (install == nullptr)
      return std::unexpected(
          houdini_error("Not a Houdini installation found on this machine: " + path));
    found.push_back(*install);
  }
  return found;
}

std::vector<std::string> install_paths(const std::vector<HoudiniInstallation>& installs) {
  std::vector<std::string> paths;
  for (const auto& install : installs)
    paths.push_back(install.path);
  return paths;
}

// None of the folders is removed while a program runs from one of them: a delete would stop
// halfway and leave a broken build.
std::expected<void, AppError> refuse_removal_in_use(std::span<const std::string> paths) {
  const std::vector<fs::path> folders(paths.begin(), paths.end());
  return refuse_builds_in_use(folders, "uninstall");
}

} // namespace

const HoudiniInstallation* discovered_installation(std::span<const HoudiniInstallation> list,
                                                   std::string_view path) {
  for (const auto& install : list)
    if (install.path == path)
      return &install;
  const std::string canonical = canonical_install_path(fs::path(std::string(path)));
  for (const auto& install : list)
    if (install.path == canonical)
      return &install;
  return nullptr;
}

std::optional<db::ManagedInstallation>
record_for_installation(std::span<const db::ManagedInstallation> newest_first,
                        const HoudiniInstallation& install) {
  if (install.version.empty())
    return std::nullopt;
  for (const auto& record : newest_first)
    if (record.version == install.version)
      return record;
  return std::nullopt;
}

std::expected<void, AppError> elevated_delete(std::span<const std::string> paths) {
  if (platform::host().os == platform::OsFamily::Windows) {
    if (auto ran = run_powershell_delete(paths); !ran)
      return ran;
  } else {
    run_direct_delete(paths);
  }
  const auto left = still_present(paths);
  if (left.empty())
    return {};
  std::string names;
  for (const auto& path : left)
    names += (names.empty() ? "" : ", ") + path;
  return std::unexpected(
      houdini_error(fmt::format("Failed to delete installation: could not remove {}", names)));
}

std::expected<Unit, AppError> uninstall_houdini(std::string path) {
  base::log::info(kTarget, "Uninstalling Houdini installation at: {}", path);
  auto db = db::open_db();
  if (!db)
    return std::unexpected(std::move(db.error()));
  auto records = db::list_managed_installations(*db);
  if (!records)
    return std::unexpected(std::move(records.error()));
  if (!path_exists(path))
    return std::unexpected(houdini_error("Installation path does not exist"));
  auto installs = discovered_installations(std::span(&path, 1));
  if (!installs)
    return std::unexpected(std::move(installs.error()));
  const auto paths = install_paths(*installs);
  if (auto free = refuse_removal_in_use(paths); !free)
    return std::unexpected(std::move(free.error()));
  if (auto deleted = elevated_delete(paths); !deleted)
    return std::unexpected(std::move(deleted.error()));
  if (const auto record = record_for_installation(*records, installs->front()))
    if (auto removed = db::delete_managed_installation(*db, record->id); !removed)
      return std::unexpected(std::move(removed.error()));
  return Unit{};
}

std::expected<Unit, AppError> uninstall_houdini_batch(std::vector<std::string> paths) {
  std::vector<std::string> kept;
  for (auto& path : paths)
    if (path_exists(path))
      kept.push_back(std::move(path));
  if (kept.empty())
    return Unit{};
  auto installs = discovered_installations(kept);
  if (!installs)
    return std::unexpected(std::move(installs.error()));
  base::log::info(kTarget, "Batch uninstalling {} Houdini installations", kept.size());
  const auto targets = install_paths(*installs);
  if (auto free = refuse_removal_in_use(targets); !free)
    return std::unexpected(std::move(free.error()));
  auto deleted = elevated_delete(targets);
  if (!deleted && still_present(targets).size() == targets.size())
    return std::unexpected(std::move(deleted.error()));

  // Records go only with their folders; a folder still there keeps its record.
  if (auto db = db::open_db()) {
    if (auto records = db::list_managed_installations(*db)) {
      for (const auto& install : *installs) {
        if (path_exists(install.path))
          continue;
        const auto record = record_for_installation(*records, install);
        if (!record)
          continue;
        if (auto removed = db::delete_managed_installation(*db, record->id); !removed)
          base::log::warn(kTarget, "Failed to remove managed installation record {}: {}",
                          record->id, removed.error().message);
      }
    }
  }
  if (!deleted)
    return std::unexpected(std::move(deleted.error()));
  return Unit{};
}

} // namespace desktop::houdini
