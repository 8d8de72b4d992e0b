// What the package commands answer: a package version as listed, the compatibility check and
// the discovery of a project's package environment variables and hooks.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/codec/descriptor.hpp"

namespace desktop::packages {

struct ZelPackage {
  std::string name;
  std::string version;
  std::optional<std::string> description;
  std::optional<std::string> author;
  std::string source;
  bool compatible = false;
  std::optional<std::string> houdini_compat;
  std::optional<std::string> platform;
  std::optional<std::string> created_at;
};

struct CompatibilityResult {
  bool compatible = false;
  std::optional<std::string> reason;
  std::optional<std::string> required_houdini_version;
};

struct PackageEnvVar {
  std::string key;
  std::string method;
  std::string value;
  std::string package_name;
  bool required = false;
};

struct PackageDiscovery {
  std::vector<PackageEnvVar> env_vars;
  std::map<std::string, std::vector<std::string>> hooks;
};

const base::codec::RecordDesc& describe(base::codec::Tag<ZelPackage>);
const base::codec::RecordDesc& describe(base::codec::Tag<CompatibilityResult>);
const base::codec::RecordDesc& describe(base::codec::Tag<PackageEnvVar>);
const base::codec::RecordDesc& describe(base::codec::Tag<PackageDiscovery>);

} // namespace desktop::packages
