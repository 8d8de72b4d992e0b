#include "desktop/prepare/required_env.hpp"

#include "base/text/trim.hpp"

namespace desktop::prepare {

std::optional<MissingEnvVar>
next_missing_required_env_var(const PackageEnvVarView& var,
                              const std::map<std::string, std::string>& project_env) {
  if (!var.required)
    return std::nullopt;
  if (!base::text::trim_whitespace(var.value).empty())
    return std::nullopt;
  const auto found = project_env.find(std::string(var.name));
  if (found != project_env.end() && !base::text::trim_whitespace(found->second).empty()) {
    return std::nullopt;
  }
  return MissingEnvVar{std::string(var.name), std::string(var.package_name)};
}

std::vector<MissingEnvVar>
missing_required_env_vars(std::span<const PackageEnvVarView> vars,
                          const std::map<std::string, std::string>& project_env) {
  std::vector<MissingEnvVar> missing;
  for (const auto& var : vars) {
    if (auto m = next_missing_required_env_var(var, project_env))
      missing.push_back(std::move(*m));
  }
  return missing;
}

} // namespace desktop::prepare
