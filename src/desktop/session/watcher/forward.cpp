#include "desktop/session/watcher/forward.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <set>

#include "base/log/log.hpp"
#include "base/text/utf8.hpp"
#include "desktop/session/bridge_client.hpp"
#include "desktop/session/watcher/hotl.hpp"
#include "platform/os_error.hpp"

namespace desktop::session {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTarget = "brackenfold_desktop_lib::session::watcher";
constexpr std::chrono::milliseconds kBatchWait{500};

constexpr std::array<std::string_view, 6> kIgnoredFirstComponents{
    ".git", ".zel", "dist", "build", "target", "node_modules"};
constexpr std::array<std::string_view, 2> kIgnoredFileNames{".DS_Store", ".bf_install_state.json"};
constexpr std::array<std::string_view, 4> kIgnoredExtensions{"dll", "so", "dylib", "pyd"};

std::string text_of(const fs::path& path) {
  return base::text::path_to_utf8_lossy(path);
}

AppError filesystem_error(std::string message) {
  return AppError{ErrorCode::FilesystemError, std::move(message), std::nullopt, std::nullopt};
}

bool equals_ascii_nocase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

template <std::size_t N>
bool listed(const std::array<std::string_view, N>& table, std::string_view value) {
  return std::find(table.begin(), table.end(), value) != table.end();
}

// What a batch asks for: asset names to collapse and relative plain-file paths to copy.
struct ForwardWork {
  std::set<std::string> assets;
  std::set<fs::path> plain_files;
};

void classify(const fs::path& path, const WatchPlan& plan, RecentWrites& tracker,
              ForwardWork& work) {
  if (tracker.is_recent_own_write(path))
    return;
  const fs::path relative = path.lexically_relative(plan.workspace);
  if (relative.empty() || *relative.begin() == ".." || relative == ".")
    return;
  auto component = relative.begin();
  const std::string first = component->string();
  if (first.empty() || !base::text::is_valid_utf8(first) || listed(kIgnoredFirstComponents, first))
    return;
  if (first == "otls-src") {
    if (++component == relative.end())
      return;
    const std::string name = component->string();
    if (!name.empty() && base::text::is_valid_utf8(name))
      work.assets.insert(name);
    return;
  }
  const std::string file_name = relative.filename().string();
  if (listed(kIgnoredFileNames, file_name))
    return;
  const std::string extension = relative.extension().string();
  if (!extension.empty() &&
      std::any_of(kIgnoredExtensions.begin(), kIgnoredExtensions.end(),
                  [&](std::string_view ignored) {
                    return equals_ascii_nocase(std::string_view(extension).substr(1), ignored);
                  }))
    return;
  work.plain_files.insert(relative);
}

std::expected<void, std::string> collapse_asset(const std::string& name, const WatchPlan& plan,
                                                const SessionContext& context,
                                                RecentWrites& tracker) {
  if (!plan.hotl) {
    base::log::debug(kTarget, "Skipping HDA collapse for {} — no hotl available for this session",
                     name);
    return {};
  }
  const fs::path source = plan.workspace / "otls-src" / name;
  std::error_code error;
  if (!fs::exists(fs::symlink_status(source, error)))
    return {};
  const fs::path target = plan.staging / "otls" / (name + ".hda");
  fs::create_directories(target.parent_path(), error);
  if (error)
    return std::unexpected(fmt::format("mkdir for {}: {}", text_of(target.parent_path()),
                                       platform::os_error_text(error)));
  {
    RecentWrites::OwnWrite writing(tracker, target);
    if (auto collapsed = run_hotl(*plan.hotl, "-l", source, target); !collapsed)
      return collapsed;
    tracker.record_own_write(target);
  }
  base::log::info(kTarget, "Rebuilt HDA {}", text_of(target));
  context.spawn([context, session_id = plan.session_id, path = text_of(target)] {
    reload_hda_in_session(context, session_id, path);
  });
  return {};
}

std::expected<void, std::string> sync_plain_file(const fs::path& relative, const WatchPlan& plan,
                                                 RecentWrites& tracker) {
  const fs::path source = plan.workspace / relative;
  const fs::path target = plan.staging / relative;
  std::error_code error;
  const auto status = fs::symlink_status(source, error);
  if (error || !fs::exists(status)) {
    if (error && error != std::errc::no_such_file_or_directory &&
        error != std::errc::not_a_directory)
      return std::unexpected(
          fmt::format("stat {}: {}", text_of(source), platform::os_error_text(error)));
    return {}; // deleted or moved away: the staged copy stays as it is
  }
  if (!fs::is_regular_file(status))
    return {};
  fs::create_directories(target.parent_path(), error);
  if (error)
    return std::unexpected(fmt::format("mkdir for {}: {}", text_of(target.parent_path()),
                                       platform::os_error_text(error)));
  RecentWrites::OwnWrite writing(tracker, target);
  fs::copy_file(source, target, fs::copy_options::overwrite_existing, error);
  if (error)
    return std::unexpected(fmt::format("copy {} -> {}: {}", text_of(source), text_of(target),
                                       platform::os_error_text(error)));
  tracker.record_own_write(target);
  base::log::debug(kTarget, "Synced {} -> {}", text_of(source), text_of(target));
  return {};
}

void process_batch(const platform::fs::WatchBatch& batch, const WatchPlan& plan,
                   const SessionContext& context, RecentWrites& tracker) {
  for (const auto& error : batch.errors)
    base::log::warn(kTarget, "Watcher error on {}: {}", text_of(plan.workspace), error);
  ForwardWork work;
  for (const auto& path : batch.paths)
    classify(path, plan, tracker, work);
  for (const auto& name : work.assets) {
    if (auto done = collapse_asset(name, plan, context, tracker); !done)
      base::log::warn(kTarget, "HDA collapse for {}/{} failed: {}", text_of(plan.workspace), name,
                      done.error());
  }
  for (const auto& relative : work.plain_files) {
    if (auto done = sync_plain_file(relative, plan, tracker); !done)
      base::log::warn(kTarget, "Plain-file sync of {} failed: {}", text_of(relative), done.error());
  }
}

} // namespace

std::expected<void, AppError>
run_forward_watcher(const WatchPlan& plan, const SessionContext& context, RecentWrites& tracker,
                    std::shared_ptr<const platform::fs::StopSignal> stop) {
  auto watcher = platform::fs::DirWatcher::watch(plan.workspace, stop, {.recursive = true});
  if (!watcher) {
    if (watcher.error().starting)
      return std::unexpected(filesystem_error("Failed to start fs watcher: " +
                                              platform::os_error_text(watcher.error().code)));
    return std::unexpected(
        filesystem_error(fmt::format("Failed to watch workspace {}: {}", text_of(plan.workspace),
                                     platform::os_error_text(watcher.error().code))));
  }
  base::log::info(kTarget, "Watching {} for session {} (staging: {})", text_of(plan.workspace),
                  plan.session_id, text_of(plan.staging));
  for (;;) {
    auto batch = stop->raised() ? std::nullopt : watcher->next_batch(kBatchWait);
    if (stop->raised() || watcher->stopped()) {
      base::log::debug(kTarget, "Watcher for session {} shutting down (workspace: {})",
                       plan.session_id, text_of(plan.workspace));
      return {};
    }
    if (batch)
      process_batch(*batch, plan, context, tracker);
  }
}

void forward_watcher_thread(SessionContext context,
                            std::shared_ptr<const platform::fs::StopSignal> stop, WatchPlan plan,
                            std::shared_ptr<RecentWrites> tracker) {
  if (auto ran = run_forward_watcher(plan, context, *tracker, std::move(stop)); !ran)
    base::log::warn(kTarget, "Forward watcher exited with error for {}: {}",
                    text_of(plan.workspace), ran.error().message);
}

std::string reload_hda_code(std::string_view path) {
  std::string literal = "\"";
  for (char c : path) {
    if (c == '\\' || c == '"')
      literal += '\\';
    literal += c;
  }
  literal += '"';
  return "hou.hda.reloadFile(" + literal + ")";
}

void reload_hda_in_session(const SessionContext& context, const std::string& session_id,
                           const std::string& path) {
  if (!context.registry)
    return;
  auto reloaded = bridge_exec_python(*context.registry, session_id, reload_hda_code(path));
  if (!reloaded)
    base::log::debug(kTarget, "Could not reload HDA in session {} (bridge unavailable?): {}",
                     session_id, reloaded.error().message);
  else
    base::log::debug(kTarget, "Reloaded HDA in session {}: {}", session_id, path);
}

} // namespace desktop::session
