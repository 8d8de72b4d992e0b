// What a `bf_setup` or `bf_prepare` hook prints: one JSON document whose "envVars" (or
// "env_vars") maps variable names to a value, alone (method set) or with its method.
#pragma once

#include <expected>
#include <map>
#include <string>
#include <string_view>

#include "desktop/packages/bf_setup_result.hpp"
#include "desktop/records/app_error.hpp"

namespace desktop::packages {

// Log target of the hook runner.
inline constexpr std::string_view kHooksTarget = "brackenfold_desktop_lib::commands::hooks";

using HookEnvVars = std::map<std::string, HookEnvVar>;

// No variables for an empty text. package_error "{hook} produced invalid JSON: {reader's
// message} (got: {first 200 characters})" for any reading failure, including a second
// "envVars"; a name repeated inside "envVars" keeps its last value; a method other than
// exactly "set", "prepend" or "append" is package_error "{hook} env var '{}' has invalid method
// '{}' (expected set | prepend | append)".
std::expected<HookEnvVars, AppError> parse_setup_hook_output(std::string_view text,
                                                             std::string_view hook_name);

} // namespace desktop::packages
