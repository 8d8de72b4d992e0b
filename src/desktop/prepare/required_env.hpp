// The pre-launch test for required package variables that neither the package nor the
// project gives a value.
#pragma once

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace desktop::prepare {

// What the test reads of one package variable.
struct PackageEnvVarView {
  std::string_view name;
  std::string_view value; // the package's own value, possibly empty
  bool required = false;
  std::string_view package_name;
};

struct MissingEnvVar {
  std::string name;
  std::string package_name;

  friend bool operator==(const MissingEnvVar&, const MissingEnvVar&) = default;
};

// The variable as missing when it is required, its own value is blank, and the project map
// (exact, case-sensitive names) has no non-blank value for it.
std::optional<MissingEnvVar>
next_missing_required_env_var(const PackageEnvVarView& var,
                              const std::map<std::string, std::string>& project_env);

std::vector<MissingEnvVar>
missing_required_env_vars(std::span<const PackageEnvVarView> vars,
                          const std::map<std::string, std::string>& project_env);

} // namespace desktop::prepare
