// What the package init command writes for a new package: its manifest, and the scaffold of
// folders and starter files around it (the manifest alone in bare mode). Values only; the
// caller creates the folders and writes the files.
#pragma once

#include <expected>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "zel/package/houdini_package.hpp"
#include "zel/package/manifest.hpp"

namespace zel::package {

struct PackageTemplate {
  std::vector<std::string> directories;     // relative to the package folder, in creation order
  std::map<std::string, std::string> files; // relative path with '/' separators to content
  bool bare = false;

  friend bool operator==(const PackageTemplate&, const PackageTemplate&) = default;
};

// A manifest with the readme, the "houdini" keyword and the Houdini requirement "^21";
// every other section empty.
PackageManifest new_package_manifest(PackagePath path, std::string name, std::string version,
                                     std::optional<std::string> description,
                                     std::vector<std::string> authors,
                                     std::optional<std::string> license);

// The package file a new package ships as package.json: its own folder on the search path,
// its python and scripts folders prepended, then its `[runtime]` entries for a registry
// install, with `$ZEL_PACKAGE_ROOT` left for the package store to resolve.
std::expected<HoudiniPackage, ConditionError>
template_houdini_package(const PackageManifest& manifest);

PackageTemplate render_package_template(const PackageManifest& manifest, bool bare);

} // namespace zel::package
