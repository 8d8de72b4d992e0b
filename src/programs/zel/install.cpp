// `zel install`: the folder's dependencies installed into the store with progress, and
// `zel.lock` written; with `--locked`, what the lock names installed and nothing written.
#include "programs/zel/commands.hpp"

#include <cstdio>

#include "base/text/utf8.hpp"
#include "platform/freed_memory.hpp"
#include "platform/terminal.hpp"
#include "programs/zel/install_progress.hpp"
#include "programs/zel/output.hpp"
#include "programs/zel/package_folder.hpp"
#include "programs/zel/unaskable_registry.hpp"
#include "zel/core/sync/install_lock.hpp"

namespace zel_cli {

int run_install(const std::string& given, bool locked) {
  // Packages are downloaded, extracted and checked side by side, each with buffers of its own,
  // and zel ends soon after: what it frees is better kept for the next buffer than handed back
  // to the system and faulted in again.
  platform::keep_freed_memory();
  auto opened = open_package_folder(given);
  if (!opened)
    return fail(opened.error().message());
  const std::filesystem::path& folder = opened->folder;
  const zel::package::PackageManifest& manifest = opened->manifest;
  auto project = open_folder_project(folder);
  if (!project)
    return fail(project.error().message());

  std::optional<int> columns;
  if (platform::is_terminal(platform::StandardStream::Out))
    columns = platform::terminal_columns(platform::StandardStream::Out).value_or(80);
  // A locked install checks each package's files against the lock once all have landed: a
  // package is installed only then.
  InstallProgress progress(stdout, columns, manifest.dependencies.size(), /*checked_after=*/locked);
  zel::core::InstallRequest request;
  request.locked = locked;
  request.zel_version = zel_version();
  request.sync.progress = [&progress](const zel::core::DependencyProgress& event) {
    progress.update(event);
  };
  auto report = zel::core::install_project(*project, request);
  progress.finish(report.has_value());
  if (!report) {
    if (auto unaskable = unaskable_registry_failure(report.error(), manifest))
      return fail(*unaskable);
    // A fetch or store error tells what went wrong, not with which dependency.
    std::string text = error_text(report.error());
    if (auto failed = progress.first_failed(); failed && text.find(*failed) == std::string::npos)
      text = fmt::format("Failed to install {}: {}", *failed, text);
    return fail(text);
  }

  const std::size_t count = report->outcomes.size();
  const std::string packages = fmt::format("{} package{}", count, count == 1 ? "" : "s");
  if (!report->lock_written) {
    say(fmt::format("Installed {} as zel.lock names them", packages));
    return kExitOk;
  }
  const std::size_t pins = report->lock.python_dependencies.size();
  say(fmt::format("Installed {}{}; wrote {}", packages,
                  pins > 0
                      ? fmt::format(" and pinned {} Python package{}", pins, pins == 1 ? "" : "s")
                      : std::string(),
                  base::text::path_to_utf8_lossy(project->paths.lock_file)));
  return kExitOk;
}

} // namespace zel_cli
