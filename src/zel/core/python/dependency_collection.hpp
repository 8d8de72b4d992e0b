// Collecting the `[python_dependencies]` of packages into one set of declarations with the
// Python version they need, the conflict rules of merging two such sets, and the pip
// requirement lines handed to uv.
#pragma once

#include "base/codec/ordered_map.hpp"
#include "zel/core/error/python_error.hpp"
#include "zel/core/python/python_version.hpp"
#include "zel/package/manifest.hpp"

#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zel::core {

// One declaration as written: the name is not normalised, "*" stands for any version.
struct PythonDependency {
  std::string name;
  std::string version;
  std::vector<std::string> extras;
  bool optional = false; // optional dependencies are never installed

  friend bool operator==(const PythonDependency&, const PythonDependency&) = default;
};

struct PythonDependencyCollection {
  // By the name exactly as declared, in the order of first insertion.
  base::codec::OrderedMap<PythonDependency> dependencies;
  std::optional<PythonVersion> python_version;
};

inline PythonDependencyCollection new_dependency_collection() {
  return {};
}

// None when the package declares no Python dependencies (its Houdini bound is then never
// looked at). Unless `target_known`, the collection's Python version comes from the
// package's own Houdini lower bound, when it states one.
std::expected<std::optional<PythonDependencyCollection>, PythonError>
collect_package_python_deps(const package::PackageManifest& manifest, bool target_known);

// All packages in order, merged. A given Houdini version fixes the Python version for all of
// them, and is mapped before any manifest is looked at.
std::expected<PythonDependencyCollection, PythonError>
collect_python_dependencies(std::span<const package::PackageManifest* const> manifests,
                            std::optional<std::string_view> houdini_version);

// Appends what `into` lacks. The same name with another version text (compared byte for
// byte) is `DependencyVersionConflict`; entries merged before it stay. Two different Python
// versions are `PythonVersionConflict`.
std::expected<void, PythonError> merge_dependency_collection(PythonDependencyCollection& into,
                                                             const PythonDependencyCollection& add);

// "name[extra,...]specifier" per dependency that is not optional, in collection order; "*"
// and an empty version give no specifier.
std::vector<std::string> python_requirement_lines(const PythonDependencyCollection& collection);

} // namespace zel::core
