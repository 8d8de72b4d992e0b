// get_projects, create_project, update_project, delete_project, launch_project and run_hython.
#include "desktop/commands/project/project_commands.hpp"
#include "desktop/context/managed_state.hpp"
#include "desktop/launch/hython.hpp"
#include "desktop/launch/launch_entry.hpp"
#include "desktop/projects/projects_changed_event.hpp"
#include "desktop/records/project.hpp"
#include "desktop/remote_api/handlers/args.hpp"
#include "desktop/remote_api/handlers/launch_handlers.hpp"
#include "desktop/remote_api/handlers/resolve_profiler.hpp"
#include "desktop/remote_api/handlers/result.hpp"

namespace desktop::remote_api {

HandlerResult handle_get_projects(const webview::AppHandle& app, nlohmann::json) {
  return to_result(commands::project::get_projects_command(context_of(app)));
}

namespace {

// The window hears of a change made here as of one of its own: it lists the project and sends
// what waits to sync.
template <class T>
std::expected<T, AppError> told_to_page(const webview::AppHandle& app, std::string project_id,
                                        std::expected<T, AppError> changed) {
  if (changed)
    projects::emit_projects_changed(app, std::move(project_id));
  return changed;
}

} // namespace

HandlerResult handle_create_project(const webview::AppHandle& app, nlohmann::json args) {
  BF_TRY_ARG(request, read_arg<CreateProjectRequest>(args, "request"));
  auto created = commands::project::create_project_command(context_of(app), std::move(request));
  const std::string id = created ? created->id : std::string();
  return to_result(told_to_page(app, id, std::move(created)));
}

HandlerResult handle_update_project(const webview::AppHandle& app, nlohmann::json args) {
  BF_TRY_ARG(request, read_update_project_request(argument_value(args, "request")));
  std::string id = request.id;
  return to_result(
      told_to_page(app, std::move(id),
                   commands::project::update_project_command(context_of(app), std::move(request))));
}

HandlerResult handle_delete_project(const webview::AppHandle& app, nlohmann::json args) {
  BF_TRY_ARG(id, required_string_arg(args, "id"));
  std::string deleted = id;
  return to_result(
      told_to_page(app, std::move(deleted),
                   commands::project::delete_project_command(context_of(app), std::move(id))));
}

HandlerResult handle_launch_project_with(nlohmann::json args, const LaunchHoudini& launch) {
  BF_TRY_ARG(project_id, required_string_arg(args, "project_id"));
  BF_TRY_ARG(use_dev_overrides, use_dev_overrides_arg(args));
  BF_TRY_ARG(profiler, optional_string_arg(args, "profiler"));
  BF_TRY_ARG(profiler_args, optional_string_list_arg(args, "profiler_args"));
  launch::LaunchRequest request{std::move(project_id), use_dev_overrides.value_or(false),
                                resolve_profiler(profiler, std::move(profiler_args)), std::nullopt};
  return to_result(launch(request));
}

HandlerResult handle_launch_project(const webview::AppHandle& app, nlohmann::json args) {
  return handle_launch_project_with(std::move(args), [&app](const launch::LaunchRequest& request) {
    return launch::launch_houdini_by_id(app, request);
  });
}

HandlerResult handle_run_hython_with(nlohmann::json args, const RunHython& run) {
  BF_TRY_ARG(project_id, required_string_arg(args, "project_id"));
  BF_TRY_ARG(code, optional_string_arg(args, "code"));
  BF_TRY_ARG(script_path, optional_string_arg(args, "script_path"));
  BF_TRY_ARG(script_args, optional_string_list_arg(args, "args"));
  BF_TRY_ARG(use_dev_overrides, use_dev_overrides_arg(args));
  BF_TRY_ARG(timeout_secs, optional_u64_arg(args, "timeout_secs"));
  BF_TRY_ARG(max_memory_mb, optional_u64_arg(args, "max_memory_mb"));
  return to_result(
      run(HythonRun{std::move(project_id), std::move(code), std::move(script_path),
                    std::move(script_args), use_dev_overrides, timeout_secs, max_memory_mb}));
}

// Answers when hython has ended or been killed, which may be half an hour later.
HandlerResult handle_run_hython(const webview::AppHandle& app, nlohmann::json args) {
  return handle_run_hython_with(std::move(args), [&app](HythonRun run) {
    const auto api = context::managed_state<api::ApiClient>(context_of(app));
    return launch::run_hython_script(run, api ? *api : nullptr, launch::dev_build_reporter(&app));
  });
}

} // namespace desktop::remote_api
