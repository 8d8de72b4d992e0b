// The `[package]` and `[compat]` sections of a manifest: what a package is and where it runs,
// their readers, and the lowest Houdini version a package admits.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "base/codec/descriptor.hpp"
#include "base/toml/read_error.hpp"
#include "base/toml/toml_value.hpp"
#include "zel/package/houdini_requirement.hpp"
#include "zel/package/package_path.hpp"
#include "zel/package/package_platform.hpp"

namespace zel::package {

struct PackageInfo {
  PackagePath path;
  std::string name{};
  std::string version{}; // kept as written, never checked while reading
  std::optional<std::string> description{};
  std::vector<std::string> authors{};
  std::optional<std::string> license{};
  std::optional<std::string> readme{};
  std::optional<std::string> homepage{};
  std::optional<std::string> repository{};
  std::optional<std::string> documentation{};
  std::vector<std::string> keywords{};
  std::vector<std::string> categories{};

  friend bool operator==(const PackageInfo&, const PackageInfo&) = default;
};

struct CompatConfig {
  std::optional<HoudiniRange> houdini;
  std::vector<PackagePlatform> platforms; // as written, repeats kept

  friend bool operator==(const CompatConfig&, const CompatConfig&) = default;
};

// The descriptors that read and write both records (closed: unknown keys are refused).
const base::codec::RecordDesc& describe(base::codec::Tag<PackageInfo>);
const base::codec::RecordDesc& describe(base::codec::Tag<CompatConfig>);

// None when the section states no Houdini requirement.
std::optional<std::string> manifest_houdini_lower_bound(const CompatConfig& compat);

} // namespace zel::package
