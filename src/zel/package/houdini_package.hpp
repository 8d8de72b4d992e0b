// Houdini package files built from a manifest: the package file of a package (`HoudiniPackage`)
// and the Houdini-native description of a local package that packing writes, with their JSON
// form (two-blank pretty layout, members in declared order, absent members left out).
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "base/codec/descriptor.hpp"
#include "zel/package/houdini_expression.hpp"
#include "zel/package/manifest.hpp"

namespace zel::package {

// One member of `env`: an object whose one member is the variable name.
struct HoudiniEnvSetting {
  std::string name;
  HoudiniEnvValue value;

  friend bool operator==(const HoudiniEnvSetting&, const HoudiniEnvSetting&) = default;
};

struct HoudiniPackage {
  std::optional<std::vector<std::string>> hpath{};
  std::optional<std::vector<HoudiniEnvSetting>> env{}; // list order is file order
  std::optional<std::string> enable{};
  std::optional<std::vector<std::string>> requires_{}; // written "requires"
  std::optional<std::vector<std::string>> recommends{};

  friend bool operator==(const HoudiniPackage&, const HoudiniPackage&) = default;
};

struct HoudiniPackageVersion {
  std::string version;

  friend bool operator==(const HoudiniPackageVersion&, const HoudiniPackageVersion&) = default;
};

struct LocalHoudiniPackage {
  std::string file_name; // "<slug>.json"; not part of the JSON
  std::string name;
  std::string hpath;
  bool load_package_once = true;
  bool show = true;
  std::optional<std::string> enable{};
  std::vector<HoudiniEnvSetting> env{}; // the package's root variable first
  std::optional<std::vector<std::string>> requires_{};
  std::optional<std::vector<std::string>> recommends{};
  HoudiniPackageVersion hpackage{};

  friend bool operator==(const LocalHoudiniPackage&, const LocalHoudiniPackage&) = default;
};

// Write-only descriptors: these files are produced here, never read back.
const base::codec::RecordDesc& describe(base::codec::Tag<HoudiniPackage>);
const base::codec::RecordDesc& describe(base::codec::Tag<HoudiniPackageVersion>);
const base::codec::RecordDesc& describe(base::codec::Tag<LocalHoudiniPackage>);

// The pretty JSON text, with no line break after the closing brace.
std::string houdini_package_to_json(const HoudiniPackage& package);
std::string local_houdini_package_to_json(const LocalHoudiniPackage& package);

// The description for packing, with `$ZEL_PACKAGE_ROOT` resolved to the package's folder under
// `$HOUDINI_PACKAGE_PATH` and registry-install branches taken. Fails with the message of the
// first condition that does not translate.
std::expected<LocalHoudiniPackage, ConditionError>
local_package_houdini_manifest(const PackageManifest& manifest);

} // namespace zel::package
