#include "zel/core/script_run/prepack.hpp"

#include <fmt/format.h>

#include "zel/package/package_platform.hpp"
#include "zel/package/scripts.hpp"
#include "zel/package/stage.hpp"

namespace zel::core {

std::vector<std::string> prepack_steps(const package::PackageManifest& manifest,
                                       std::string_view profile) {
  return package::apply_stage_profile(manifest.stage, profile).prepack;
}

std::map<std::string, std::string> prepack_variables(const package::PackageManifest& manifest,
                                                     std::string_view profile,
                                                     const std::optional<std::string>& majors) {
  std::map<std::string, std::string> variables{{"ZEL_BUILD_PROFILE", std::string(profile)}};
  if (!manifest.compat.platforms.empty())
    variables["ZEL_PLATFORM"] = package::platform_to_string(package::current_platform());
  if (majors)
    variables["ZEL_HOUDINI_MAJORS"] = *majors;
  return variables;
}

std::string MissingPrepackScript::message() const {
  return fmt::format("[stage].prepack references '{}' but no such [scripts] entry exists", step);
}

std::string prepack_error_message(const PrepackStepError& error) {
  // The step's own words name the step; the causes say why it could not be prepared (a lock
  // file to make, uv out of reach), which is what the user has to act on.
  return std::visit([](const auto& kind) { return text_with_causes(kind); }, error);
}

std::expected<PreparedScript, PrepackStepError>
prepare_prepack_step(const package::PackageManifest& manifest,
                     const std::filesystem::path& package_folder, const std::string& step,
                     const std::map<std::string, std::string>& variables,
                     const ScriptStatus& on_status) {
  auto entry = package::manifest_script_entry(manifest, step);
  if (!entry)
    return std::unexpected(PrepackStepError(MissingPrepackScript{step}));
  auto prepared =
      prepare_package_script_env(step, package_folder, *entry, {}, variables, on_status);
  if (!prepared)
    return std::unexpected(PrepackStepError(std::move(prepared.error())));
  return std::move(*prepared);
}

std::string prepack_exit_message(std::string_view step, int code) {
  return fmt::format("Prepack script '{}' exited with status {} — aborting build", step, code);
}

} // namespace zel::core
