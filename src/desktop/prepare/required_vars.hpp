// The test that every variable a project's enabled packages require has a value, from the
// package itself or from the project, before the project is prepared, launched or run headless.
#pragma once

#include <expected>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "desktop/packages/package_types.hpp"
#include "desktop/prepare/required_env.hpp"
#include "desktop/projects/package_run.hpp"
#include "desktop/records/app_error.hpp"
#include "desktop/records/project.hpp"

namespace desktop::prepare {

// The project's variables that count: its `envVars` without those it switched off (all of them
// when none is switched off).
EnvVars project_env_map(const Project& project);

// The missing variables, sorted by variable then package name (bytes), each variable named
// once with the first package in that order.
std::vector<MissingEnvVar> collect_missing_required_vars(std::span<const PackageEnvVarView> vars,
                                                         const EnvVars& project_env);

// The user's message for a non-empty list of missing variables.
std::string missing_required_var_error(const std::vector<MissingEnvVar>& missing);

// The views the tests read of the packages' variable rows (pointing into `vars`).
std::vector<PackageEnvVarView> env_var_views(const std::vector<packages::PackageEnvVar>& vars);

// The `[runtime]` rows (placeholders kept) of a project's enabled package requests, by project id
// and requests. The check resolves them through the store and the registries; tests hand it rows
// of their own.
using PackageEnvVarSource =
    std::function<std::expected<std::vector<packages::PackageEnvVar>, AppError>(
        const std::string& project_id, const std::vector<std::string>& specs)>;

// validation_error naming the missing variables; succeeds at once without enabled packages, and
// (with a warning) when the packages' variables cannot be resolved.
std::expected<void, AppError> check_required_env_vars(const Project& project,
                                                      const PackageEnvVarSource& package_vars);
// The same over the packages as the store and the registries resolve them.
std::expected<void, AppError> check_required_env_vars(const Project& project);
// The same over the packages a run resolves: with the run's registries, and at the installed
// version the run keeps when they cannot be asked.
std::expected<void, AppError> check_required_env_vars(const Project& project,
                                                      const projects::PackageRun& run);

} // namespace desktop::prepare
