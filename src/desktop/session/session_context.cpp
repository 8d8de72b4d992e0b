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
  context.announce_change = [app] { (void)emit_session_changed(app); };
  context.spawn_task = [app](std::function<void()> work) { app.executor().spawn(std::move(work)); };
  return context;
}

} // namespace desktop::session
