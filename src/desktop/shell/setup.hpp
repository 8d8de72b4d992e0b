// The start-up setup sequence: run once on the main thread when the event loop starts, after
// the framework has created the windows. It makes the database usable, does the one-time and
// per-start housekeeping, builds the tray, prepares the main window and wires deep links. Only
// a database that can be neither initialised nor recovered and a tray that cannot be built
// stop start-up; every other step logs its failure and start-up goes on.
#pragma once

#include <expected>
#include <memory>

#include "desktop/bindings/builder.hpp"
#include "webview/app/app.hpp"

namespace base::runtime {
class Runtime;
}

namespace desktop::window {
class PlacementSaver;
}

namespace desktop::session {
class SessionPipeServer;
class SessionReaper;
} // namespace desktop::session

namespace desktop::shell {

// What the sequence keeps for the rest of the run, which the exit stops: the saver of the main
// window's placement, the session pipe server and the session reaper.
struct SetupOutcome {
  std::shared_ptr<window::PlacementSaver> placement_saver;
  std::shared_ptr<session::SessionPipeServer> session_pipe;
  std::shared_ptr<session::SessionReaper> session_reaper;
};

std::expected<void, webview::StartupError>
run_setup(const webview::AppHandle& app, base::runtime::Runtime& runtime, SetupOutcome& outcome);

// The framework's setup hook: mounts the typed events from `bindings`, then runs `run_setup`.
webview::SetupHook make_setup_hook(std::shared_ptr<const bindings::BindingsBuilder> bindings,
                                   std::shared_ptr<base::runtime::Runtime> runtime,
                                   std::shared_ptr<SetupOutcome> outcome);

} // namespace desktop::shell
