// The reverse watcher: carries asset files that Houdini saves into the staged copy's `otls/`
// back into the workspace, only into a form that already exists there (an expanded folder
// under `otls-src/`, expanded again with hotl, or a packed file under `otls/`, overwritten).
// It never creates a new form.
#pragma once

#include <memory>

#include "desktop/session/watcher/watch_plan.hpp"
#include "desktop/session/watcher/write_tracking.hpp"
#include "platform/fs/dir_watcher.hpp"

namespace desktop::session {

// The thread body: ensures STAGING/otls, watches it (not its subfolders) until `stop` is
// raised, and logs a failure to start with a warning.
void reverse_watcher_thread(std::shared_ptr<const platform::fs::StopSignal> stop, WatchPlan plan,
                            std::shared_ptr<RecentWrites> tracker);

} // namespace desktop::session
