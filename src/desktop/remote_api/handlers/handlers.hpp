// The handlers of the remote commands, one per entry of the remote command table. Each reads its
// snake_case arguments, runs the same command body the front-end's command of that name runs,
// and answers the body's result as a JSON value (objects with byte-sorted keys).
#pragma once

#include <expected>

#include <nlohmann/json.hpp>

#include "desktop/records/app_error.hpp"

namespace webview {
class AppHandle;
}

namespace desktop::remote_api {

using HandlerResult = std::expected<nlohmann::json, AppError>;

HandlerResult handle_get_projects(const webview::AppHandle& app, nlohmann::json args);
HandlerResult handle_create_project(const webview::AppHandle& app, nlohmann::json args);
HandlerResult handle_update_project(const webview::AppHandle& app, nlohmann::json args);
HandlerResult handle_delete_project(const webview::AppHandle& app, nlohmann::json args);
HandlerResult handle_launch_project(const webview::AppHandle& app, nlohmann::json args);
HandlerResult handle_run_hython(const webview::AppHandle& app, nlohmann::json args);
HandlerResult handle_get_credentials(const webview::AppHandle& app, nlohmann::json args);
HandlerResult handle_clear_credentials(const webview::AppHandle& app, nlohmann::json args);
HandlerResult handle_user_get_profile(const webview::AppHandle& app, nlohmann::json args);
HandlerResult handle_user_get_library(const webview::AppHandle& app, nlohmann::json args);
HandlerResult handle_org_list(const webview::AppHandle& app, nlohmann::json args);
HandlerResult handle_discover_houdini_installations(const webview::AppHandle& app,
                                                    nlohmann::json args);
HandlerResult handle_validate_houdini_installation(const webview::AppHandle& app,
                                                   nlohmann::json args);
HandlerResult handle_uninstall_houdini(const webview::AppHandle& app, nlohmann::json args);
HandlerResult handle_uninstall_houdini_batch(const webview::AppHandle& app, nlohmann::json args);
HandlerResult handle_sidefx_install_symbols(const webview::AppHandle& app, nlohmann::json args);
HandlerResult handle_sidefx_install_symbols_status(const webview::AppHandle& app,
                                                   nlohmann::json args);
HandlerResult handle_zel_list_packages(const webview::AppHandle& app, nlohmann::json args);
HandlerResult handle_zel_search_packages(const webview::AppHandle& app, nlohmann::json args);
HandlerResult handle_zel_get_package_versions(const webview::AppHandle& app, nlohmann::json args);
HandlerResult handle_zel_check_compatibility(const webview::AppHandle& app, nlohmann::json args);
HandlerResult handle_zel_remove_package(const webview::AppHandle& app, nlohmann::json args);
HandlerResult handle_list_dev_packages(const webview::AppHandle& app, nlohmann::json args);
HandlerResult handle_list_all_dev_packages(const webview::AppHandle& app, nlohmann::json args);
HandlerResult handle_add_dev_package(const webview::AppHandle& app, nlohmann::json args);
HandlerResult handle_remove_dev_package(const webview::AppHandle& app, nlohmann::json args);
HandlerResult handle_list_local_packages(const webview::AppHandle& app, nlohmann::json args);
HandlerResult handle_add_local_package(const webview::AppHandle& app, nlohmann::json args);
HandlerResult handle_remove_local_package(const webview::AppHandle& app, nlohmann::json args);
HandlerResult handle_sessions_list(const webview::AppHandle& app, nlohmann::json args);
HandlerResult handle_sessions_kill(const webview::AppHandle& app, nlohmann::json args);
HandlerResult handle_sessions_restart(const webview::AppHandle& app, nlohmann::json args);
HandlerResult handle_sessions_focus(const webview::AppHandle& app, nlohmann::json args);
HandlerResult handle_sessions_list_autosaves(const webview::AppHandle& app, nlohmann::json args);
HandlerResult handle_sessions_recover(const webview::AppHandle& app, nlohmann::json args);
HandlerResult handle_sessions_set_name(const webview::AppHandle& app, nlohmann::json args);
HandlerResult handle_sessions_bridge_call(const webview::AppHandle& app, nlohmann::json args);
HandlerResult handle_sessions_exec_python(const webview::AppHandle& app, nlohmann::json args);
HandlerResult handle_get_autostart(const webview::AppHandle& app, nlohmann::json args);
HandlerResult handle_set_autostart(const webview::AppHandle& app, nlohmann::json args);
HandlerResult handle_get_minimize_to_tray(const webview::AppHandle& app, nlohmann::json args);
HandlerResult handle_set_minimize_to_tray(const webview::AppHandle& app, nlohmann::json args);
HandlerResult handle_get_claude_plugins_discovery(const webview::AppHandle& app,
                                                  nlohmann::json args);
HandlerResult handle_set_claude_plugins_discovery(const webview::AppHandle& app,
                                                  nlohmann::json args);
HandlerResult handle_get_remote_session_compat(const webview::AppHandle& app, nlohmann::json args);
HandlerResult handle_set_remote_session_compat(const webview::AppHandle& app, nlohmann::json args);

} // namespace desktop::remote_api
