// The forward watcher: mirrors edits of a dev package's workspace into its staged copy. Plain
// files are copied (nothing is ever deleted); an expanded asset under `otls-src/NAME` is
// collapsed with hotl into `otls/NAME.hda` of the staged copy, which Houdini is then asked to
// reload through the bridge.
#pragma once

#include <expected>
#include <memory>

#include "desktop/records/app_error.hpp"
#include "desktop/session/session_context.hpp"
#include "desktop/session/watcher/watch_plan.hpp"
#include "desktop/session/watcher/write_tracking.hpp"
#include "platform/fs/dir_watcher.hpp"

namespace desktop::session {

// Watches until `stop` is raised; a filesystem_error when the watch cannot be set up.
std::expected<void, AppError>
run_forward_watcher(const WatchPlan& plan, const SessionContext& context, RecentWrites& tracker,
                    std::shared_ptr<const platform::fs::StopSignal> stop);

// The thread body: the loop, and a warning when it ends with a failure.
void forward_watcher_thread(SessionContext context,
                            std::shared_ptr<const platform::fs::StopSignal> stop, WatchPlan plan,
                            std::shared_ptr<RecentWrites> tracker);

// Asks the session's Houdini to reload a rebuilt asset file (a task; logs only).
void reload_hda_in_session(const SessionContext& context, const std::string& session_id,
                           const std::string& path);

} // namespace desktop::session
