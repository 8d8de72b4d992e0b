#include "zel/core/python/dependency_collection.hpp"

#include "zel/core/python/houdini_python.hpp"
#include "zel/package/package_info.hpp"

#include <variant>

namespace zel::core {
namespace {

PythonDependency declared_dependency(const std::string& name,
                                     const package::PythonDependencySpec& spec) {
  if (const auto* plain = std::get_if<package::PythonDependencySpec::Version>(&spec.value))
    return {name, *plain, {}, false};
  const auto& detailed = std::get<package::PythonDependencySpec::Detailed>(spec.value);
  return {name, detailed.version.value_or("*"),
          detailed.extras.value_or(std::vector<std::string>{}), detailed.optional.value_or(false)};
}

} // namespace

std::expected<std::optional<PythonDependencyCollection>, PythonError>
collect_package_python_deps(const package::PackageManifest& manifest, bool target_known) {
  if (manifest.python_dependencies.empty())
    return std::nullopt;
  PythonDependencyCollection collection;
  if (!target_known) {
    if (auto bound = package::manifest_houdini_lower_bound(manifest.compat)) {
      auto version = python_version_for_houdini(*bound);
      if (!version)
        return std::unexpected(std::move(version.error()));
      collection.python_version = *version;
    }
  }
  for (const auto& [name, spec] : manifest.python_dependencies)
    collection.dependencies.insert_or_assign(name, declared_dependency(name, spec));
  return collection;
}

std::expected<PythonDependencyCollection, PythonError>
collect_python_dependencies(std::span<const package::PackageManifest* const> manifests,
                            std::optional<std::string_view> houdini_version) {
  PythonDependencyCollection all;
  std::optional<PythonVersion> target;
  if (houdini_version) {
    auto version = python_version_for_houdini(*houdini_version);
    if (!version)
      return std::unexpected(std::move(version.error()));
    target = *version;
  }
  for (const package::PackageManifest* manifest : manifests) {
    auto collected = collect_package_python_deps(*manifest, target.has_value());
    if (!collected)
      return std::unexpected(std::move(collected.error()));
    if (!*collected)
      continue;
    if (auto merged = merge_dependency_collection(all, **collected); !merged)
      return std::unexpected(std::move(merged.error()));
  }
  // Set after merging, so that the packages' own bounds play no part.
  if (target)
    all.python_version = target;
  return all;
}

std::expected<void, PythonError>
merge_dependency_collection(PythonDependencyCollection& into,
                            const PythonDependencyCollection& add) {
  for (const auto& [name, dependency] : add.dependencies) {
    const PythonDependency* existing = into.dependencies.find(name);
    if (!existing) {
      into.dependencies.insert_or_assign(name, dependency);
      continue;
    }
    if (existing->version != dependency.version)
      return std::unexpected(
          PythonError::DependencyVersionConflict{name, existing->version, dependency.version});
  }
  if (!add.python_version)
    return {};
  if (!into.python_version) {
    into.python_version = add.python_version;
    return {};
  }
  if (*into.python_version != *add.python_version)
    return std::unexpected(PythonError::PythonVersionConflict{
        python_version_text(*into.python_version), python_version_text(*add.python_version)});
  return {};
}

std::vector<std::string> python_requirement_lines(const PythonDependencyCollection& collection) {
  std::vector<std::string> lines;
  for (const auto& [name, dependency] : collection.dependencies) {
    if (dependency.optional)
      continue;
    const std::string_view specifier =
        dependency.version == "*" ? std::string_view() : std::string_view(dependency.version);
    std::string line = dependency.name;
    if (!dependency.extras.empty()) {
      line += '[';
      for (std::size_t i = 0; i < dependency.extras.size(); ++i) {
        if (i > 0)
          line += ',';
        line += dependency.extras[i];
      }
      line += ']';
    }
    line += specifier;
    lines.push_back(std::move(line));
  }
  return lines;
}

} // namespace zel::core
