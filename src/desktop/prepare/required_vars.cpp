#include "desktop/prepare/required_vars.hpp"

#include <algorithm>
#include <fmt/core.h>

#include "base/log/log.hpp"
#include "desktop/packages/package_discovery.hpp"
#include "desktop/projects/bf_install_state.hpp"

namespace desktop::prepare {

EnvVars project_env_map(const Project& project) {
  EnvVars env;
  for (const auto& [name, value] : project.env_vars) {
    if (std::ranges::find(project.disabled_env_vars, name) == project.disabled_env_vars.end())
      env.emplace(name, value);
  }
  return env;
}

std::vector<MissingEnvVar> collect_missing_required_vars(std::span<const PackageEnvVarView> vars,
                                                         const EnvVars& project_env) {
  auto missing = missing_required_env_vars(vars, project_env);
  std::ranges::sort(missing, [](const MissingEnvVar& a, const MissingEnvVar& b) {
    return std::tie(a.name, a.package_name) < std::tie(b.name, b.package_name);
  });
  const auto repeats =
      std::ranges::unique(missing, [](const auto& a, const auto& b) { return a.name == b.name; });
  missing.erase(repeats.begin(), repeats.end());
  return missing;
}

std::string missing_required_var_error(const std::vector<MissingEnvVar>& missing) {
  std::string listed;
  for (const auto& var : missing) {
    if (!listed.empty())
      listed += ", ";
    listed += fmt::format("{} (from {})", var.name, var.package_name);
  }
  if (missing.size() == 1) {
    return fmt::format(
        "This project is missing a required package variable: {}. Open the project and set it "
        "on the package's card, where it is shown as a required field — or use that package's "
        "Configure… button if it has one.",
        listed);
  }
  return fmt::format(
      "This project is missing {} required package variables: {}. Open the project and set them "
      "on their package cards, where each is shown as a required field — or use a package's "
      "Configure… button if it has one.",
      missing.size(), listed);
}

std::vector<PackageEnvVarView> env_var_views(const std::vector<packages::PackageEnvVar>& vars) {
  std::vector<PackageEnvVarView> views;
  views.reserve(vars.size());
  for (const auto& var : vars)
    views.push_back({var.key, var.value, var.required, var.package_name});
  return views;
}

std::expected<void, AppError> check_required_env_vars(const Project& project,
                                                      const PackageEnvVarSource& package_vars) {
  const auto specs = projects::enabled_package_specs(project);
  if (specs.empty())
    return {};
  auto vars = package_vars(project.id, specs);
  if (!vars) {
    base::log::warn("brackenfold_desktop_lib::commands::project::prepare",
                    "Skipping required env var check for project {}: {}", project.id,
                    vars.error().message);
    return {};
  }
  const auto missing =
      collect_missing_required_vars(env_var_views(*vars), project_env_map(project));
  if (missing.empty())
    return {};
  return std::unexpected(
      AppError{ErrorCode::ValidationError, missing_required_var_error(missing), std::nullopt});
}

std::expected<void, AppError> check_required_env_vars(const Project& project) {
  return check_required_env_vars(
      project, [](const std::string& project_id, const std::vector<std::string>& specs) {
        return packages::collect_package_env_vars(project_id, specs, false);
      });
}

std::expected<void, AppError> check_required_env_vars(const Project& project,
                                                      const projects::PackageRun& run) {
  return check_required_env_vars(
      project, [resolution = run.resolution()](const std::string& project_id,
                                               const std::vector<std::string>& specs) {
        return packages::collect_package_env_vars(project_id, specs, false, resolution);
      });
}

} // namespace desktop::prepare
