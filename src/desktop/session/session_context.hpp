// What the session services need of the application: its session registry, the announcement
// of a change to the records, and a place to run short background work. Built from the
// application handle in the program; tests build one of their own.
#pragma once

#include <functional>
#include <optional>

#include "desktop/session/registry.hpp"
#include "desktop/session/watcher_handles.hpp"

namespace webview {
class AppHandle;
}

namespace desktop::session {

struct SessionContext {
  // None where the application has no registry: registry work is then skipped.
  std::optional<SessionRegistry> registry;
  // The sessions' watcher threads; none: nothing to stop.
  std::optional<WatcherHandles> watchers;
  // Sends "session-changed-event"; its failure is ignored. Empty: nothing is sent.
  std::function<void()> announce_change;
  // Runs work on the application's task pool. Empty: on a thread of its own.
  std::function<void(std::function<void()>)> spawn_task;

  void announce() const {
    if (announce_change)
      announce_change();
  }
  void spawn(std::function<void()> work) const;
};

// The context of the running application: its managed SessionRegistry and WatcherHandles,
// its event emitter and its executor. The application is not kept alive by it: after its end,
// announcements and spawned work are dropped.
SessionContext session_context(const webview::AppHandle& app);

} // namespace desktop::session
