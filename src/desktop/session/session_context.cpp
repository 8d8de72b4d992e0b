#include "desktop/session/session_context.hpp"

#include <thread>

#include "desktop/session/model.hpp"
#include "webview/app/app.hpp"

namespace desktop::session {

void SessionContext::spawn(std::function<void()> work) const {
  if (spawn_task) {
    spawn_task(std::move(work));
    return;
  }
  std::thread(std::move(work)).detach();
}

SessionContext session_context(const webview::AppHandle& app) {
  SessionContext context;
  if (auto* registry = app.try_state<SessionRegistry>())
    context.registry = *registry;
  if (auto* watchers = app.try_state<WatcherHandles>())
    context.watchers = *watchers;
  // Held weakly: the session server's pending work on the runtime keeps the context, and the
  // application owns that runtime through its executor, so a handle here would keep both alive
  // after the exit. Once the application has ended there is no one to tell and no pool to use.
  const webview::WeakAppHandle weak(app);
  context.announce_change = [weak] {
    if (auto alive = weak.lock())
      (void)emit_session_changed(*alive);
  };
  context.spawn_task = [weak](std::function<void()> work) {
    if (auto alive = weak.lock())
      alive->executor().spawn(std::move(work));
  };
  return context;
}

} // namespace desktop::session
