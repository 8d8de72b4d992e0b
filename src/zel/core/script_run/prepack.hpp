// The prepack steps of a package's development build: the steps of a build profile, the
// variables each step sees, and each step made ready to run. Running them, and where their
// output goes, is the caller's.
#pragma once

#include "zel/core/error/script_run_error.hpp"
#include "zel/core/script_run/prepared_script.hpp"
#include "zel/package/manifest.hpp"

#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zel::core {

// The `[stage].prepack` steps of the profile, in order (the base's when no profile has the
// name).
std::vector<std::string> prepack_steps(const package::PackageManifest& manifest,
                                       std::string_view profile);

// ZEL_BUILD_PROFILE; ZEL_PLATFORM for a package with `platforms`; ZEL_HOUDINI_MAJORS when
// the caller knows the majors to build for.
std::map<std::string, std::string> prepack_variables(const package::PackageManifest& manifest,
                                                     std::string_view profile,
                                                     const std::optional<std::string>& majors);

struct MissingPrepackScript {
  std::string step;
  std::string message() const;
};
using PrepackStepError = std::variant<MissingPrepackScript, ScriptRunError>;
// The error's message with its whole cause chain.
std::string prepack_error_message(const PrepackStepError& error);

// The step's `[scripts]` entry prepared in the package folder with the variables, its Python
// environment included.
std::expected<PreparedScript, PrepackStepError>
prepare_prepack_step(const package::PackageManifest& manifest,
                     const std::filesystem::path& package_folder, const std::string& step,
                     const std::map<std::string, std::string>& variables,
                     const ScriptStatus& on_status);

// What a build says when a step ended with a status other than 0.
std::string prepack_exit_message(std::string_view step, int code);

} // namespace zel::core
