// The nine sessions_ commands.
#include "desktop/commands/launch/launch_commands.hpp"
#include "desktop/commands/sessions/session_commands.hpp"
#include "desktop/remote_api/handlers/args.hpp"
#include "desktop/remote_api/handlers/launch_handlers.hpp"
#include "desktop/remote_api/handlers/result.hpp"

namespace desktop::remote_api {

HandlerResult handle_sessions_list(const webview::AppHandle& app, nlohmann::json) {
  return to_result(commands::sessions_list(context_of(app)));
}

HandlerResult handle_sessions_kill(const webview::AppHandle& app, nlohmann::json args) {
  BF_TRY_ARG(session_id, required_string_arg(args, "session_id"));
  return to_result(commands::sessions_kill(context_of(app), std::move(session_id)));
}

HandlerResult handle_sessions_restart_with(const context::CommandContext& context,
                                           nlohmann::json args,
                                           const commands::RelaunchProject& relaunch) {
  BF_TRY_ARG(session_id, required_string_arg(args, "session_id"));
  BF_TRY_ARG(use_dev_overrides, use_dev_overrides_arg(args));
  return to_result(commands::restart_session(context, session_id, use_dev_overrides, relaunch));
}

HandlerResult handle_sessions_restart(const webview::AppHandle& app, nlohmann::json args) {
  return handle_sessions_restart_with(context_of(app), std::move(args),
                                      commands::launch::relaunch_project);
}

HandlerResult handle_sessions_focus(const webview::AppHandle& app, nlohmann::json args) {
  BF_TRY_ARG(session_id, required_string_arg(args, "session_id"));
  return to_result(commands::sessions_focus(context_of(app), std::move(session_id)));
}

HandlerResult handle_sessions_list_autosaves(const webview::AppHandle& app, nlohmann::json) {
  return to_result(commands::sessions_list_autosaves(context_of(app)));
}

HandlerResult handle_sessions_recover(const webview::AppHandle& app, nlohmann::json args) {
  BF_TRY_ARG(path, required_string_arg(args, "path"));
  return to_result(commands::sessions_recover(context_of(app), std::move(path)));
}

HandlerResult handle_sessions_set_name(const webview::AppHandle& app, nlohmann::json args) {
  BF_TRY_ARG(session_id, required_string_arg(args, "session_id"));
  BF_TRY_ARG(name, optional_string_arg(args, "name"));
  return to_result(
      commands::sessions_set_name(context_of(app), std::move(session_id), std::move(name)));
}

HandlerResult handle_sessions_bridge_call(const webview::AppHandle& app, nlohmann::json args) {
  BF_TRY_ARG(session_id, required_string_arg(args, "session_id"));
  BF_TRY_ARG(method, required_string_arg(args, "method"));
  // Any JSON value goes to the bridge as it came. Remote callers that give none (or null) send
  // the bridge an empty object, where the front-end's command sends null.
  nlohmann::json params = argument_value(args, "params");
  if (params.is_null())
    params = nlohmann::json::object();
  return to_result(commands::sessions_bridge_call(context_of(app), std::move(session_id),
                                                  std::move(method), std::move(params)));
}

HandlerResult handle_sessions_exec_python(const webview::AppHandle& app, nlohmann::json args) {
  BF_TRY_ARG(session_id, required_string_arg(args, "session_id"));
  BF_TRY_ARG(code, required_string_arg(args, "code"));
  return to_result(
      commands::sessions_exec_python(context_of(app), std::move(session_id), std::move(code)));
}

} // namespace desktop::remote_api
