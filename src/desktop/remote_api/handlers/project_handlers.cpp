// get_projects, create_project, update_project, delete_project, launch_project and run_hython.
#include "desktop/api/types/project.hpp"
#include "desktop/commands/project/project_commands.hpp"
#include "desktop/remote_api/args.hpp"
#include "desktop/remote_api/handlers/result.hpp"

namespace desktop::remote_api {

HandlerResult handle_get_projects(const webview::AppHandle& app, nlohmann::json) {
  return to_result(commands::project::get_projects_command(context_of(app)));
}

HandlerResult handle_create_project(const webview::AppHandle& app, nlohmann::json args) {
  BF_TRY_ARG(request, read_arg<CreateProjectRequest>(args, "request"));
  return to_result(commands::project::create_project_command(context_of(app), std::move(request)));
}

HandlerResult handle_update_project(const webview::AppHandle& app, nlohmann::json args) {
  BF_TRY_ARG(request, read_arg<UpdateProjectRequest>(args, "request"));
  return to_result(commands::project::update_project_command(context_of(app), std::move(request)));
}

HandlerResult handle_delete_project(const webview::AppHandle& app, nlohmann::json args) {
  BF_TRY_ARG(id, required_string_arg(args, "id"));
  return to_result(commands::project::delete_project_command(context_of(app), std::move(id)));
}

HandlerResult handle_launch_project(const webview::AppHandle&, nlohmann::json args) {
  BF_TRY_ARG(project_id, required_string_arg(args, "project_id"));
  BF_TRY_ARG(use_dev_overrides, use_dev_overrides_arg(args));
  BF_TRY_ARG(profiler, optional_string_arg(args, "profiler"));
  BF_TRY_ARG(profiler_args, optional_string_list_arg(args, "profiler_args"));
  (void)project_id, (void)use_dev_overrides, (void)profiler, (void)profiler_args;
  return std::unexpected(not_available("launch_project"));
}

HandlerResult handle_run_hython(const webview::AppHandle&, nlohmann::json args) {
  BF_TRY_ARG(project_id, required_string_arg(args, "project_id"));
  BF_TRY_ARG(code, optional_string_arg(args, "code"));
  BF_TRY_ARG(script_path, optional_string_arg(args, "script_path"));
  BF_TRY_ARG(script_args, optional_string_list_arg(args, "args"));
  BF_TRY_ARG(use_dev_overrides, use_dev_overrides_arg(args));
  BF_TRY_ARG(timeout_secs, optional_u64_arg(args, "timeout_secs"));
  BF_TRY_ARG(max_memory_mb, optional_u64_arg(args, "max_memory_mb"));
  (void)project_id, (void)code, (void)script_path, (void)script_args, (void)use_dev_overrides,
      (void)timeout_secs, (void)max_memory_mb;
  return std::unexpected(not_available("run_hython"));
}

} // namespace desktop::remote_api
