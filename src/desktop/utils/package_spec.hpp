// The package ids a project lists ("creator/slug", optionally "@" and a version text): how one
// splits into name and version, and the default package every project gets unless it opts out.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace desktop::utils {

inline constexpr std::string_view kDefaultProjectPackageSlug = "brackenfold/brackenfold";

struct PackageIdParts {
  std::string_view name;
  std::optional<std::string_view> version;
};

// Split at the last "@" when it is neither the first nor the last character; otherwise the
// whole id is the name and there is no version.
PackageIdParts split_package_id(std::string_view id);

// `ids` with the default package put first when `include` is on and no id names it already.
std::vector<std::string> with_default_package(std::vector<std::string> ids, bool include);

} // namespace desktop::utils
