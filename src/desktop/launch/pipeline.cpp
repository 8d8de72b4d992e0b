#include "desktop/launch/pipeline.hpp"

#include "base/log/log.hpp"
#include "base/text/utf8.hpp"
#include "desktop/db/launch_editions.hpp"
#include "desktop/db/mod.hpp"
#include "desktop/houdini/discovery.hpp"
#include "desktop/houdini/executables.hpp"
#include "desktop/launch/contention.hpp"
#include "desktop/launch/env.hpp"
#include "desktop/launch/log_file.hpp"
#include "desktop/launch/packages_missing_event.hpp"
#include "desktop/launch/progress.hpp"
#include "desktop/launch/splash.hpp"
#include "desktop/packages/prepare_hooks.hpp"
#include "desktop/prepare/required_vars.hpp"
#include "desktop/projects/package_run.hpp"
#include "desktop/projects/package_sync.hpp"
#include "desktop/projects/project_folder.hpp"

#include <fmt/ranges.h>

namespace desktop::launch {
namespace {

namespace fs = std::filesystem;

std::expected<fs::path, AppError> edition_executable(const PipelineInputs& inputs,
                                                     const fs::path& houdini_root) {
  auto db = db::open_db();
  if (!db)
    return std::unexpected(std::move(db.error()));
  auto edition = db::load_launch_edition(*db, inputs.project_id);
  if (!edition)
    return std::unexpected(std::move(edition.error()));
  auto executable = houdini::executable_for_install(houdini_root, *edition);
  if (executable)
    base::log::debug(kLaunchTarget, "Resolved executable ({}): {}",
                     houdini::edition_label(*edition), executable->string());
  return executable;
}

void add_splash(const PipelineInputs& inputs, const fs::path& project_dir,
                environment::EnvMap& env) {
  const Project& project = inputs.project;
  if (!env.contains("HOUDINI_SPLASH_FILE") && project.splash_url && inputs.api != nullptr) {
    auto cached = cache_splash_image(*inputs.api, project_dir, *project.splash_url);
    if (cached) {
      const std::string path = base::text::path_to_utf8_lossy(*cached);
      base::log::info(kEnvTarget, "HOUDINI_SPLASH_FILE = {}", path);
      env["HOUDINI_SPLASH_FILE"] = path;
    } else {
      base::log::warn(kEnvTarget, "Failed to cache image for splash screen: {}", cached.error());
    }
  }
  set_if_absent(env, "HOUDINI_SPLASH_MESSAGE", project.name);
}

// How many of the project's packages this launch goes without, each case logged: all of them
// when none reached the disk, else those no registry could resolve.
std::uint64_t missing_package_count(const PipelineInputs& inputs, bool packages_present,
                                    const std::vector<std::string>& left_out) {
  if (!packages_present && inputs.package_count != 0) {
    base::log::warn(kLaunchTarget,
                    "Launch: project {} declares {} package(s) but none are present on disk "
                    "after sync — launching without package environment",
                    inputs.project_id, inputs.package_count);
    return inputs.package_count;
  }
  if (left_out.empty())
    return 0;
  base::log::warn(kLaunchTarget,
                  "Launch: project {} goes without {} package(s) no registry could resolve: {}",
                  inputs.project_id, left_out.size(), fmt::join(left_out, ", "));
  return left_out.size();
}

} // namespace

std::expected<PreparedLaunch, AppError> prepare_launch(const PipelineInputs& inputs) {
  const Project& project = inputs.project;
  const auto progress = [&](LaunchPhase phase, std::string_view message) {
    emit_launch_progress(inputs.app, inputs.project_id, phase, message);
  };
  progress(LaunchPhase::Preparing, "Setting up project directory...");
  auto run = projects::package_run(project);
  if (auto checked = prepare::check_required_env_vars(project, run); !checked)
    return std::unexpected(std::move(checked.error()));
  // What the project needs may all be installed: a registry out of reach ends only a launch
  // that must fetch.
  auto folder = projects::set_up_project_folder(project, inputs.use_dev_overrides, run);
  if (!folder)
    return std::unexpected(std::move(folder.error()));
  const fs::path& project_dir = folder->dir;

  if (inputs.package_count != 0) {
    progress(LaunchPhase::Resolving, installing_packages_message(inputs.package_count));
    if (auto synced = projects::sync_project_packages(project_dir, project); !synced) {
      if (inputs.sessions.registry)
        return std::unexpected(
            explain_package_contention(*inputs.sessions.registry, std::move(synced.error())));
      return std::unexpected(std::move(synced.error()));
    }
  }

  progress(LaunchPhase::Launching, "Locating Houdini installation...");
  const auto installations = houdini::discover_houdini_installations();
  auto root = resolve_houdini_root(installations, project);
  if (!root)
    return std::unexpected(std::move(root.error()));
  PreparedLaunch prepared;
  prepared.project_dir = project_dir;
  prepared.houdini_root = *root;
  auto executable = edition_executable(inputs, prepared.houdini_root);
  if (!executable)
    return std::unexpected(std::move(executable.error()));
  prepared.executable = std::move(*executable);

  prepared.kept_installed = std::move(folder->kept_installed);
  prepared.packages_dir = prepared.project_dir / ".zel" / "packages";
  std::error_code ec;
  const bool packages_present = fs::exists(fs::symlink_status(prepared.packages_dir, ec));
  if (const auto missing = missing_package_count(inputs, packages_present, folder->left_out);
      missing != 0 && inputs.app != nullptr)
    emit_project_packages_missing(
        *inputs.app, ProjectPackagesMissingEvent{inputs.project_id, project.name, missing});

  auto variables = defer_package_declared_env_vars(prepare::project_env_map(project), project,
                                                   packages_present, run.resolution());
  environment::EnvMap env = environment::build_child_env(
      packages_present ? std::optional<fs::path>(prepared.packages_dir) : std::nullopt,
      project.name, std::move(variables), project.env_var_methods);
  add_splash(inputs, prepared.project_dir, env);
  apply_remote_session_compat(env);
  apply_project_identity_env(env, project, prepared.project_dir, inputs.scope,
                             inputs.use_dev_overrides);
  packages::run_bf_prepare_hooks(prepared.project_dir, env);

  const std::string header = format_launch_header(inputs.project_id, project.houdini_version,
                                                  prepared.executable, prepared.project_dir, env);
  base::log::info(kLaunchTarget, "Launching Houdini {} for project {} ({} env vars)",
                  project.houdini_version, inputs.project_id, env.size());
  auto log = open_launch_log(inputs.project_id, header);
  if (!log)
    return std::unexpected(std::move(log.error()));
  prepared.log_path = std::move(*log);
  prepared.env = std::move(env);
  return prepared;
}

std::expected<LaunchResult, AppError> run_launch_pipeline(const PipelineInputs& inputs) {
  auto prepared = prepare_launch(inputs);
  if (!prepared)
    return std::unexpected(std::move(prepared.error()));
  return spawn_and_hand_over(inputs, std::move(*prepared));
}

} // namespace desktop::launch
