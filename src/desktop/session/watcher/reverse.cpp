#include "desktop/session/watcher/reverse.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <set>

#include "base/log/log.hpp"
#include "base/text/utf8.hpp"
#include "desktop/records/app_error.hpp"
#include "desktop/session/watcher/hotl.hpp"
#include "platform/os_error.hpp"

namespace desktop::session {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTarget = "brackenfold_desktop_lib::session::watcher::reverse";
constexpr std::chrono::milliseconds kBatchWait{500};

constexpr std::array<std::string_view, 6> kAssetExtensions{"hda", "hdanc", "hdalc",
                                                           "otl", "otlnc", "otllc"};

std::string text_of(const fs::path& path) {
  return base::text::path_to_utf8_lossy(path);
}

bool is_asset_file(const fs::path& path) {
  std::string extension = path.extension().string();
  if (extension.empty())
    return false;
  extension.erase(0, 1);
  for (char& c : extension)
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  return std::find(kAssetExtensions.begin(), kAssetExtensions.end(), extension) !=
         kAssetExtensions.end();
}

std::expected<void, std::string> sync_back(const fs::path& saved, const WatchPlan& plan,
                                           RecentWrites& tracker) {
  std::error_code error;
  const std::string stem = saved.stem().string();
  const fs::path expanded = plan.workspace / "otls-src" / stem;
  if (base::text::is_valid_utf8(stem) && fs::is_directory(expanded, error)) {
    if (!plan.hotl) {
      base::log::debug(kTarget,
                       "Reverse sync: {} uses expanded sources but no hotl is available for "
                       "session {}; skipping",
                       text_of(saved), plan.session_id);
      return {};
    }
    fs::create_directories(expanded, error);
    if (error)
      return std::unexpected(
          fmt::format("mkdir for {}: {}", text_of(expanded), platform::os_error_text(error)));
    RecentWrites::OwnWrite writing(tracker, expanded);
    if (auto expanded_again = run_hotl(*plan.hotl, "-t", expanded, saved); !expanded_again)
      return expanded_again;
    tracker.record_own_writes_recursive(expanded);
    base::log::info(kTarget, "Reverse-synced HDA {} -> {}", text_of(saved), text_of(expanded));
    return {};
  }
  const fs::path packed = plan.workspace / "otls" / saved.filename();
  if (fs::is_regular_file(packed, error)) {
    RecentWrites::OwnWrite writing(tracker, packed);
    fs::copy_file(saved, packed, fs::copy_options::overwrite_existing, error);
    if (error)
      return std::unexpected(fmt::format("copy {} -> {}: {}", text_of(saved), text_of(packed),
                                         platform::os_error_text(error)));
    tracker.record_own_write(packed);
    base::log::info(kTarget, "Reverse-synced HDA {} -> {}", text_of(saved), text_of(packed));
    return {};
  }
  base::log::debug(kTarget,
                   "Reverse sync: {} has no existing otls-src/ or otls/ target in workspace {}; "
                   "skipping (won't create a new representation)",
                   text_of(saved), text_of(plan.workspace));
  return {};
}

std::expected<void, std::string>
run_reverse_watcher(const WatchPlan& plan, RecentWrites& tracker,
                    const std::shared_ptr<const platform::fs::StopSignal>& stop) {
  const fs::path otls = plan.staging / "otls";
  std::error_code error;
  fs::create_directories(otls, error);
  if (error)
    return std::unexpected(
        fmt::format("Failed to ensure {}: {}", text_of(otls), platform::os_error_text(error)));
  auto watcher = platform::fs::DirWatcher::watch(otls, stop, {.recursive = false});
  if (!watcher) {
    if (watcher.error().starting)
      return std::unexpected("Failed to start reverse fs watcher: " +
                             platform::os_error_text(watcher.error().code));
    return std::unexpected(fmt::format("Failed to watch {}: {}", text_of(otls),
                                       platform::os_error_text(watcher.error().code)));
  }
  base::log::info(kTarget, "Reverse-watching {} for session {} (workspace: {})", text_of(otls),
                  plan.session_id, text_of(plan.workspace));
  for (;;) {
    auto batch = stop->raised() ? std::nullopt : watcher->next_batch(kBatchWait);
    if (stop->raised() || watcher->stopped()) {
      base::log::debug(kTarget, "Reverse watcher for session {} shutting down ({})",
                       plan.session_id, text_of(otls));
      return {};
    }
    if (!batch)
      continue;
    for (const auto& fault : batch->errors)
      base::log::warn(kTarget, "Reverse watcher error on {}: {}", text_of(otls), fault);
    std::set<fs::path> saved;
    for (const auto& path : batch->paths)
      // A file gone by now was not saved: it was moved away or removed.
      if (path.parent_path() == otls && is_asset_file(path) && fs::is_regular_file(path, error) &&
          !tracker.is_recent_own_write(path))
        saved.insert(path);
    for (const auto& path : saved) {
      if (auto synced = sync_back(path, plan, tracker); !synced)
        base::log::warn(kTarget, "Reverse sync of {} failed: {}", text_of(path), synced.error());
    }
  }
}

} // namespace

void reverse_watcher_thread(std::shared_ptr<const platform::fs::StopSignal> stop, WatchPlan plan,
                            std::shared_ptr<RecentWrites> tracker) {
  if (auto ran = run_reverse_watcher(plan, *tracker, stop); !ran)
    base::log::warn(kTarget, "Reverse watcher exited with error for {}: {}", text_of(plan.staging),
                    ran.error());
}

} // namespace desktop::session
