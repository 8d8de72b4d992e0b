// A plugin: initialised in the order it was added, before the windows exist, and the server of
// the "plugin:{name}|{command}" commands that pass the permission check.
#pragma once

#include "webview/app/startup_error.hpp"
#include "webview/bridge/invocation.hpp"

#include <expected>
#include <string>
#include <string_view>

namespace webview {

class AppHandle;

class Plugin {
public:
  virtual ~Plugin() = default;

  virtual std::string_view name() const = 0;

  // A failure ends start-up.
  virtual std::expected<void, StartupError> initialize(const AppHandle& app) { return {}; }

  // Every window of the configuration exists now; the setup hook has not run yet. Main
  // thread.
  virtual void windows_created(const AppHandle& app) {}

  // One of its commands (`invocation.command` is the part after "|"). Main thread; long work
  // goes to the executor.
  virtual void invoke(const AppHandle& app, Invocation invocation) {
    invocation.reply.reject_text(unknown_command_message(invocation.reply.command()));
  }

  // The application is exiting.
  virtual void on_exit(const AppHandle& app) {}
};

} // namespace webview
