// Whether each package request of a project can still be installed as written: a package gone
// from every registry, a pinned version dropped or yanked, or no usable version left. A lookup
// that fails for a transport reason leaves its request unchecked rather than reported.
#pragma once

#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/projects/verify_types.hpp"
#include "desktop/records/app_error.hpp"

namespace desktop::projects {

// One listed version of a package, as the registries answer.
struct ListedVersion {
  std::string version;
  bool yanked = false;
};

// The record of one request: copies of its parts, the kind and the latest version given.
PackageIssue new_package_issue(std::string_view spec, std::string_view slug,
                               std::optional<std::string_view> pinned, PackageIssueKind kind,
                               std::optional<std::string> latest);

// The request cut at its last "@" (an "@" first or last does not cut).
struct SpecParts {
  std::string_view slug;
  std::optional<std::string_view> pinned;
};
SpecParts cut_package_spec(std::string_view spec);

// None when the request can be installed as written from these versions (newest first).
std::optional<PackageIssue> build_package_issues(std::string_view spec,
                                                 std::span<const ListedVersion> versions);

// Log name of a kind ("VersionYanked").
std::string_view package_issue_kind_log_name(PackageIssueKind kind);

// Every request that cannot be installed as written, checked against the registries; requests
// of packages linked for development on `target_id` are skipped.
std::expected<PackageVerifyReport, AppError>
verify_package_specs(const std::vector<std::string>& package_specs,
                     const std::optional<std::string>& target_id);

} // namespace desktop::projects
