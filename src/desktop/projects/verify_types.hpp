// The verification of a project's package list: the report, its issues and why an entry can no
// longer be installed as written.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/codec/descriptor.hpp"

namespace desktop::projects {

enum class PackageIssueKind {
  PackageUnavailable,
  VersionUnavailable,
  VersionYanked,
  NoUsableVersion
};

struct PackageIssue {
  std::string spec;
  std::string slug;
  std::optional<std::string> pinned_version;
  PackageIssueKind kind = PackageIssueKind::PackageUnavailable;
  std::optional<std::string> latest_version;
};

struct PackageVerifyReport {
  std::vector<PackageIssue> issues;
  std::vector<std::string> unchecked;
};

const base::codec::EnumDesc& describe(base::codec::Tag<PackageIssueKind>);
const base::codec::RecordDesc& describe(base::codec::Tag<PackageIssue>);
const base::codec::RecordDesc& describe(base::codec::Tag<PackageVerifyReport>);

} // namespace desktop::projects
