// The `bf_prepare` hooks of a project's installed packages, run before every Houdini launch
// and headless hython run: the variables each prints are merged into the launch environment.
#pragma once

#include <filesystem>
#include <string_view>

#include "desktop/environment/env.hpp"
#include "desktop/records/env_var_method.hpp"

namespace desktop::packages {

// Combines one hook variable with the launch environment's value of that name, or else the
// application's own (valid UTF-8) value: set replaces, prepend and append join the two with
// the host's path-list separator.
void merge_with_current_env(environment::EnvMap& launch_env, const std::string& name,
                            std::string_view value, EnvVarMethod method);

// Runs each installed package's `bf_prepare` in the project's package order, one after the
// other and within the automatic hooks' bounds, handing each the launch environment's "BF_"
// variables as they were before the first. Never fails: a project that cannot be opened or
// listed, and any failing hook, are logged as warnings and the launch goes on.
void run_bf_prepare_hooks(const std::filesystem::path& project_folder,
                          environment::EnvMap& launch_env);

} // namespace desktop::packages
