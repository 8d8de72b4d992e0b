// The get/set commands of the four switches a remote client may read and change.
#include "desktop/commands/settings/autostart.hpp"
#include "desktop/commands/settings/settings.hpp"
#include "desktop/commands/window/window_commands.hpp"
#include "desktop/remote_api/handlers/args.hpp"
#include "desktop/remote_api/handlers/result.hpp"

namespace desktop::remote_api {

HandlerResult handle_get_autostart(const webview::AppHandle& app, nlohmann::json) {
  return to_result(commands::get_autostart(context_of(app)));
}

HandlerResult handle_set_autostart(const webview::AppHandle& app, nlohmann::json args) {
  BF_TRY_ARG(enabled, enabled_arg(args));
  return to_result(commands::set_autostart(context_of(app), enabled));
}

HandlerResult handle_get_minimize_to_tray(const webview::AppHandle& app, nlohmann::json) {
  return to_result(commands::get_minimize_to_tray(context_of(app)));
}

HandlerResult handle_set_minimize_to_tray(const webview::AppHandle& app, nlohmann::json args) {
  BF_TRY_ARG(enabled, enabled_arg(args));
  return to_result(commands::set_minimize_to_tray(context_of(app), enabled));
}

HandlerResult handle_get_claude_plugins_discovery(const webview::AppHandle& app, nlohmann::json) {
  return to_result(commands::get_claude_plugins_discovery(context_of(app)));
}

HandlerResult handle_set_claude_plugins_discovery(const webview::AppHandle& app,
                                                  nlohmann::json args) {
  BF_TRY_ARG(enabled, enabled_arg(args));
  return to_result(commands::set_claude_plugins_discovery(context_of(app), enabled));
}

HandlerResult handle_get_remote_session_compat(const webview::AppHandle& app, nlohmann::json) {
  return to_result(commands::get_remote_session_compat(context_of(app)));
}

HandlerResult handle_set_remote_session_compat(const webview::AppHandle& app, nlohmann::json args) {
  BF_TRY_ARG(enabled, enabled_arg(args));
  return to_result(commands::set_remote_session_compat(context_of(app), enabled));
}

} // namespace desktop::remote_api
