#include "desktop/remote_api/remote_commands.hpp"

#include <array>

#include <nlohmann/json.hpp>

#include "desktop/remote_api/handlers/handlers.hpp"

namespace desktop::remote_api {
namespace {

using enum ParamType;

constexpr std::array<RemoteParam, 1> kCreateProjectParams = {{
    {"request", Object, true},
}};
constexpr std::array<RemoteParam, 1> kUpdateProjectParams = {{
    {"request", Object, true},
}};
constexpr std::array<RemoteParam, 1> kDeleteProjectParams = {{
    {"id", String, true},
}};
constexpr std::array<RemoteParam, 4> kLaunchProjectParams = {{
    {"project_id", String, true},
    {"use_dev_overrides", Boolean, false},
    {"profiler", String, false},
    {"profiler_args", StringList, false},
}};
constexpr std::array<RemoteParam, 7> kRunHythonParams = {{
    {"project_id", String, true},
    {"code", String, false},
    {"script_path", String, false},
    {"args", StringList, false},
    {"use_dev_overrides", Boolean, false},
    {"timeout_secs", Number, false},
    {"max_memory_mb", Number, false},
}};
constexpr std::array<RemoteParam, 1> kValidateHoudiniInstallationParams = {{
    {"path", String, true},
}};
constexpr std::array<RemoteParam, 1> kUninstallHoudiniParams = {{
    {"path", String, true},
}};
constexpr std::array<RemoteParam, 1> kUninstallHoudiniBatchParams = {{
    {"paths", StringList, true},
}};
constexpr std::array<RemoteParam, 3> kSidefxInstallSymbolsParams = {{
    {"version", String, true},
    {"build_number", String, true},
    {"organization", String, false},
}};
constexpr std::array<RemoteParam, 1> kSidefxInstallSymbolsStatusParams = {{
    {"job_id", String, true},
}};
constexpr std::array<RemoteParam, 1> kZelSearchPackagesParams = {{
    {"query", String, true},
}};
constexpr std::array<RemoteParam, 1> kZelGetPackageVersionsParams = {{
    {"package_name", String, true},
}};
constexpr std::array<RemoteParam, 3> kZelCheckCompatibilityParams = {{
    {"package_name", String, true},
    {"package_version", String, true},
    {"houdini_version", String, true},
}};
constexpr std::array<RemoteParam, 2> kZelRemovePackageParams = {{
    {"package_name", String, true},
    {"package_version", String, true},
}};
constexpr std::array<RemoteParam, 1> kListDevPackagesParams = {{
    {"target_id", String, true},
}};
constexpr std::array<RemoteParam, 3> kAddDevPackageParams = {{
    {"name", String, true},
    {"path", String, true},
    {"target_id", String, true},
}};
constexpr std::array<RemoteParam, 2> kRemoveDevPackageParams = {{
    {"name", String, true},
    {"target_id", String, true},
}};
constexpr std::array<RemoteParam, 1> kListLocalPackagesParams = {{
    {"target_id", String, true},
}};
constexpr std::array<RemoteParam, 2> kAddLocalPackageParams = {{
    {"path", String, true},
    {"target_id", String, true},
}};
constexpr std::array<RemoteParam, 2> kRemoveLocalPackageParams = {{
    {"name", String, true},
    {"target_id", String, true},
}};
constexpr std::array<RemoteParam, 1> kSessionsKillParams = {{
    {"session_id", String, true},
}};
constexpr std::array<RemoteParam, 2> kSessionsRestartParams = {{
    {"session_id", String, true},
    {"use_dev_overrides", Boolean, false},
}};
constexpr std::array<RemoteParam, 1> kSessionsFocusParams = {{
    {"session_id", String, true},
}};
constexpr std::array<RemoteParam, 1> kSessionsRecoverParams = {{
    {"path", String, true},
}};
constexpr std::array<RemoteParam, 2> kSessionsSetNameParams = {{
    {"session_id", String, true},
    {"name", String, false},
}};
constexpr std::array<RemoteParam, 3> kSessionsBridgeCallParams = {{
    {"session_id", String, true},
    {"method", String, true},
    {"params", Object, false},
}};
constexpr std::array<RemoteParam, 2> kSessionsExecPythonParams = {{
    {"session_id", String, true},
    {"code", String, true},
}};
constexpr std::array<RemoteParam, 1> kSetAutostartParams = {{
    {"enabled", Boolean, true},
}};
constexpr std::array<RemoteParam, 1> kSetMinimizeToTrayParams = {{
    {"enabled", Boolean, true},
}};
constexpr std::array<RemoteParam, 1> kSetClaudePluginsDiscoveryParams = {{
    {"enabled", Boolean, true},
}};
constexpr std::array<RemoteParam, 1> kSetRemoteSessionCompatParams = {{
    {"enabled", Boolean, true},
}};

const std::array<RemoteCommand, 46> kRemoteCommands = {{
    {"get_projects",
     "List the signed-in account's personal projects (owner-scoped; empty when logged out).",
     {},
     &handle_get_projects},
    {"create_project", "Create a personal project.", kCreateProjectParams, &handle_create_project},
    {"update_project", "Update an existing project.", kUpdateProjectParams, &handle_update_project},
    {"delete_project",
     "Delete a personal project by id. Removes it from this machine AND from the user's "
     "Brackenfold account (a synced project deleted only locally comes back on the next sync), so "
     "it disappears from their other machines too. Not undoable.",
     kDeleteProjectParams, &handle_delete_project},
    {"launch_project",
     "Launch a project's Houdini by id. use_dev_overrides=true links dev-package overrides to the "
     "developer's local workspace (dev launch); omitted/false launches the published registry "
     "versions (production). Set profiler to spawn Houdini *under* a profiler (a profile launch, "
     "using the same env) — 'nsys' (Nsight Systems) or 'vtune' use built-in defaults, any other "
     "value is treated as a custom wrapper executable; profiler_args are spliced in before the "
     "Houdini exe (e.g. an nsys --trace= override). The returned report_path is where the profiler "
     "report lands. Note: CUDA/GPU tracing must launch-under (not attach), and CPU sampling needs "
     "Administrator on Windows.",
     kLaunchProjectParams, &handle_launch_project},
    {"run_hython",
     "Run a Python script or inline code under a project's Houdini 'hython' interpreter, headless "
     "(no GUI, no live session), with the project's fully-resolved package environment. Provide "
     "exactly one of 'code' (inline Python) or 'script_path' (a .py on disk); 'args' become "
     "sys.argv[1:]. use_dev_overrides=true rebuilds and links the project's dev packages first (so "
     "the script sees your local build), like a dev launch. timeout_secs defaults to 120 and is "
     "clamped to 1800; hython cold-start is slow. max_memory_mb caps the child's RSS via a memory "
     "watchdog (omitted = half the machine's RAM, 0 = disabled, else clamped to [256, total RAM]); "
     "a breach kills the run and sets mem_killed — split leaky batch work (e.g. many APEX snippet "
     "compiles) across smaller runs instead of raising the cap. Returns exit_code (null if "
     "killed), stdout, stderr, timed_out, mem_killed, peak_memory_mb, duration_ms, the resolved "
     "hython_path, and, when the package registries could not be asked, kept_installed_packages "
     "(the packages run at their installed version, as \"name@version\"). Use this for headless "
     "cooks, regression checks, or scene queries; use "
     "sessions_exec_python to drive an already-running GUI session instead.",
     kRunHythonParams, &handle_run_hython},
    {"get_credentials",
     "Return the signed-in user and session expiry (if any). OAuth access/refresh tokens are "
     "redacted over the remote API.",
     {},
     &handle_get_credentials},
    {"clear_credentials", "Sign out: clear stored credentials.", {}, &handle_clear_credentials},
    {"user_get_profile", "Fetch the authenticated user's profile.", {}, &handle_user_get_profile},
    {"user_get_library",
     "Fetch the authenticated user's package library.",
     {},
     &handle_user_get_library},
    {"org_list", "List organizations the user belongs to.", {}, &handle_org_list},
    {"discover_houdini_installations",
     "Discover installed Houdini versions.",
     {},
     &handle_discover_houdini_installations},
    {"validate_houdini_installation", "Validate a Houdini install path.",
     kValidateHoudiniInstallationParams, &handle_validate_houdini_installation},
    {"uninstall_houdini", "Uninstall the Houdini install at a path.", kUninstallHoudiniParams,
     &handle_uninstall_houdini},
    {"uninstall_houdini_batch", "Uninstall multiple Houdini installs.",
     kUninstallHoudiniBatchParams, &handle_uninstall_houdini_batch},
    {"sidefx_install_symbols",
     "Start installing SideFX debug symbols (Windows PDBs) into an already-installed Houdini "
     "build. version is the series ('21.0'), build_number the build ('440') — together they must "
     "match an install from discover_houdini_installations. The archive is multi-GB, so this "
     "returns immediately with { job_id, status: 'running' }; poll sidefx_install_symbols_status "
     "until 'complete' or 'failed'. On success the install's symbols_present flips to true. Errors "
     "on non-Windows platforms (no PDB archive exists).",
     kSidefxInstallSymbolsParams, &handle_sidefx_install_symbols},
    {"sidefx_install_symbols_status",
     "Poll a debug-symbols install started by sidefx_install_symbols: returns { job_id, status: "
     "'running'|'complete'|'failed', error? }.",
     kSidefxInstallSymbolsStatusParams, &handle_sidefx_install_symbols_status, Runs::AtOnce},
    {"zel_list_packages", "List installed ZEL packages.", {}, &handle_zel_list_packages},
    {"zel_search_packages", "Search the package registry.", kZelSearchPackagesParams,
     &handle_zel_search_packages},
    {"zel_get_package_versions", "List available versions of a package.",
     kZelGetPackageVersionsParams, &handle_zel_get_package_versions},
    {"zel_check_compatibility", "Check package/Houdini compatibility.",
     kZelCheckCompatibilityParams, &handle_zel_check_compatibility},
    {"zel_remove_package", "Remove an installed package version.", kZelRemovePackageParams,
     &handle_zel_remove_package},
    {"list_dev_packages",
     "List the dev-package overrides linked to a project. target_id is the project id from "
     "get_projects (personal or team).",
     kListDevPackagesParams, &handle_list_dev_packages},
    {"list_all_dev_packages",
     "List dev-package overrides across all projects.",
     {},
     &handle_list_all_dev_packages},
    {"add_dev_package",
     "Link a local package workspace as a dev-package override on a project: name is the package "
     "path ('creator/package'), path an absolute local directory (must exist), target_id the "
     "project id from get_projects. A dev launch (launch_project with use_dev_overrides=true) then "
     "loads this local workspace instead of the published registry version. Upsert: re-adding the "
     "same name+target replaces the path.",
     kAddDevPackageParams, &handle_add_dev_package},
    {"remove_dev_package",
     "Remove a dev-package override from a project (name + target_id as in add_dev_package).",
     kRemoveDevPackageParams, &handle_remove_dev_package},
    {"list_local_packages",
     "List the local packages linked to a personal project. target_id is the project id from "
     "get_projects (personal projects only).",
     kListLocalPackagesParams, &handle_list_local_packages},
    {"add_local_package",
     "Link a local Houdini package folder (not published on Brackenfold) to a personal project: "
     "path is an absolute local directory (must exist), target_id the project id from get_projects "
     "(personal only — org/team projects are rejected). If the folder has no zel.toml, a minimal "
     "'local/<slug>' manifest is written into it so it can be linked. The package loads on every "
     "launch of the project. The link is machine-local and never synced. Returns the stored entry "
     "whose name is the package's 'creator/slug' identifier (use it with remove_local_package). "
     "Upsert: re-linking the same identifier replaces the path.",
     kAddLocalPackageParams, &handle_add_local_package},
    {"remove_local_package",
     "Unlink a local package from a personal project. name is the package's 'creator/slug' "
     "identifier from list_local_packages; target_id the project id.",
     kRemoveLocalPackageParams, &handle_remove_local_package},
    {"sessions_list", "List tracked Houdini sessions.", {}, &handle_sessions_list},
    {"sessions_kill", "Terminate a session by id.", kSessionsKillParams, &handle_sessions_kill},
    {"sessions_restart",
     "Restart a session by id. use_dev_overrides overrides the package mode; omitted reproduces "
     "the mode the session was launched with (dev or production).",
     kSessionsRestartParams, &handle_sessions_restart},
    {"sessions_focus", "Focus a session's window.", kSessionsFocusParams, &handle_sessions_focus},
    {"sessions_list_autosaves",
     "List recoverable autosave files.",
     {},
     &handle_sessions_list_autosaves},
    {"sessions_recover", "Recover a session from an autosave path.", kSessionsRecoverParams,
     &handle_sessions_recover},
    {"sessions_set_name", "Set or clear a session's user-facing custom name (empty/null clears).",
     kSessionsSetNameParams, &handle_sessions_set_name},
    {"sessions_bridge_call",
     "Call the in-Houdini bridge of a spawned session (JSON-RPC: admin.ping, scene.*, nodes.*, "
     "parms.*, viewport.*, apex.*, exec.python).",
     kSessionsBridgeCallParams, &handle_sessions_bridge_call},
    {"sessions_exec_python",
     "Run Python inside a spawned session's Houdini; returns captured stdout/stderr and the "
     "trailing-expression result (or traceback).",
     kSessionsExecPythonParams, &handle_sessions_exec_python},
    {"get_autostart", "Get launch-on-login state.", {}, &handle_get_autostart},
    {"set_autostart", "Set launch-on-login state.", kSetAutostartParams, &handle_set_autostart},
    {"get_minimize_to_tray",
     "Get minimize-to-tray state.",
     {},
     &handle_get_minimize_to_tray,
     Runs::AtOnce},
    {"set_minimize_to_tray", "Set minimize-to-tray state.", kSetMinimizeToTrayParams,
     &handle_set_minimize_to_tray, Runs::AtOnce},
    {"get_claude_plugins_discovery",
     "Get Claude-plugins discovery state.",
     {},
     &handle_get_claude_plugins_discovery},
    {"set_claude_plugins_discovery", "Set Claude-plugins discovery state.",
     kSetClaudePluginsDiscoveryParams, &handle_set_claude_plugins_discovery},
    {"get_remote_session_compat",
     "Get remote-session compat state.",
     {},
     &handle_get_remote_session_compat},
    {"set_remote_session_compat", "Set remote-session compat state.", kSetRemoteSessionCompatParams,
     &handle_set_remote_session_compat},
}};

nlohmann::json param_schema(ParamType type) {
  switch (type) {
  case String: return {{"type", "string"}};
  case Boolean: return {{"type", "boolean"}};
  case Number: return {{"type", "number"}};
  case StringList: return {{"type", "array"}, {"items", {{"type", "string"}}}};
  case Object:
    return {{"type", "object"},
            {"additionalProperties", true},
            {"description", "Request payload (command-specific shape)."}};
  }
  return nullptr;
}

} // namespace

std::span<const RemoteCommand> remote_commands() {
  return kRemoteCommands;
}

const RemoteCommand* find_remote_command(std::string_view name) {
  // A plain scan: 46 entries, lengths compared before bytes.
  for (const RemoteCommand& command : kRemoteCommands) {
    if (command.name.size() == name.size() && command.name == name)
      return &command;
  }
  return nullptr;
}

bool invoke_runs_at_once(std::string_view name) {
  const RemoteCommand* command = find_remote_command(name);
  return command == nullptr || command->runs == Runs::AtOnce;
}

nlohmann::json list_commands_document() {
  nlohmann::json names = nlohmann::json::array();
  for (const RemoteCommand& command : kRemoteCommands)
    names.push_back(command.name);
  return {{"commands", std::move(names)}};
}

nlohmann::json build_tool_manifest() {
  nlohmann::json tools = nlohmann::json::array();
  tools.get_ref<nlohmann::json::array_t&>().reserve(kRemoteCommands.size());
  for (const RemoteCommand& command : kRemoteCommands) {
    nlohmann::json properties = nlohmann::json::object();
    nlohmann::json required = nlohmann::json::array();
    for (const RemoteParam& param : command.params) {
      properties[std::string(param.name)] = param_schema(param.type);
      if (param.required)
        required.push_back(param.name);
    }
    tools.push_back({{"name", command.name},
                     {"description", command.description},
                     {"input_schema",
                      {{"type", "object"},
                       {"properties", std::move(properties)},
                       {"required", std::move(required)},
                       {"additionalProperties", false}}}});
  }
  return {{"commands", std::move(tools)}};
}

} // namespace desktop::remote_api
