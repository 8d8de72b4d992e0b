// The nine sessions_ commands.
#include "desktop/remote_api/args.hpp"
#include "desktop/remote_api/handlers/result.hpp"

namespace desktop::remote_api {

HandlerResult handle_sessions_list(const webview::AppHandle&, nlohmann::json) {
  return std::unexpected(not_available("sessions_list"));
}

HandlerResult handle_sessions_kill(const webview::AppHandle&, nlohmann::json args) {
  BF_TRY_ARG(session_id, required_string_arg(args, "session_id"));
  (void)session_id;
  return std::unexpected(not_available("sessions_kill"));
}

HandlerResult handle_sessions_restart(const webview::AppHandle&, nlohmann::json args) {
  BF_TRY_ARG(session_id, required_string_arg(args, "session_id"));
  BF_TRY_ARG(use_dev_overrides, use_dev_overrides_arg(args));
  (void)session_id, (void)use_dev_overrides;
  return std::unexpected(not_available("sessions_restart"));
}

HandlerResult handle_sessions_focus(const webview::AppHandle&, nlohmann::json args) {
  BF_TRY_ARG(session_id, required_string_arg(args, "session_id"));
  (void)session_id;
  return std::unexpected(not_available("sessions_focus"));
}

HandlerResult handle_sessions_list_autosaves(const webview::AppHandle&, nlohmann::json) {
  return std::unexpected(not_available("sessions_list_autosaves"));
}

HandlerResult handle_sessions_recover(const webview::AppHandle&, nlohmann::json args) {
  BF_TRY_ARG(path, required_string_arg(args, "path"));
  (void)path;
  return std::unexpected(not_available("sessions_recover"));
}

HandlerResult handle_sessions_set_name(const webview::AppHandle&, nlohmann::json args) {
  BF_TRY_ARG(session_id, required_string_arg(args, "session_id"));
  BF_TRY_ARG(name, optional_string_arg(args, "name"));
  (void)session_id, (void)name;
  return std::unexpected(not_available("sessions_set_name"));
}

HandlerResult handle_sessions_bridge_call(const webview::AppHandle&, nlohmann::json args) {
  BF_TRY_ARG(session_id, required_string_arg(args, "session_id"));
  BF_TRY_ARG(method, required_string_arg(args, "method"));
  const nlohmann::json& params = argument_value(args, "params");
  (void)session_id, (void)method, (void)params;
  return std::unexpected(not_available("sessions_bridge_call"));
}

HandlerResult handle_sessions_exec_python(const webview::AppHandle&, nlohmann::json args) {
  BF_TRY_ARG(session_id, required_string_arg(args, "session_id"));
  BF_TRY_ARG(code, required_string_arg(args, "code"));
  (void)session_id, (void)code;
  return std::unexpected(not_available("sessions_exec_python"));
}

} // namespace desktop::remote_api
