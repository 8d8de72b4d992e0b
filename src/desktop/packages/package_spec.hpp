// The package requests a project lists ("creator/slug", optionally "@" and a version text),
// and the three ways one is taken apart. They differ on purpose where an "@" stands first or last,
// and each caller keeps its own:
//   text        split_package_spec      package_spec_name   package_filter_name
//   "@x"        "@x", no version        ""                  "@x"
//   "a/b@"      "a/b", no version       "a/b"               "a/b@"
//   "a@b@c"     "a@b", version "c"      "a@b"               "a@b"
//   "x"         "x", no version         "x"                 "x"
// Also the default package every project gets unless it opts out.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace desktop::packages {

inline constexpr std::string_view kDefaultProjectPackageSlug = "brackenfold/brackenfold";

struct PackageSpecParts {
  std::string_view name;
  // Absent when the text has no separating "@" or ends with it; never empty.
  std::optional<std::string_view> version;
};

// Resolution and discovery: split at the last "@" unless that "@" is the first character; a
// trailing "@" only ends the name.
PackageSpecParts split_package_spec(std::string_view spec);

// The name of a package request for the Claude Code plugin lists: the text before the last "@", the
// whole package request without one (an "@" in first place gives the empty name).
std::string_view package_spec_name(std::string_view spec);

// The name that a project's package lists compare (disabled packages, the default package):
// the text before the last "@" when that "@" is neither first nor last, else the whole package
// request.
std::string_view package_filter_name(std::string_view spec);

struct PackageIdParts {
  std::string_view name;
  std::optional<std::string_view> version;
};

// Split at the last "@" when it is neither the first nor the last character; otherwise the
// whole id is the name and there is no version (the name is package_filter_name's).
PackageIdParts split_package_id(std::string_view id);

// `ids` with the default package put first when `include` is on and no id names it already.
std::vector<std::string> with_default_package(std::vector<std::string> ids, bool include);

} // namespace desktop::packages
