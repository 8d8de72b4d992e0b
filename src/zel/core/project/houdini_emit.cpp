#include "zel/core/project/houdini_emit.hpp"

#include "base/log/log.hpp"
#include "base/text/utf8.hpp"
#include "platform/fs/directory.hpp"
#include "zel/config/paths.hpp"
#include "zel/core/store/atomic_file.hpp"

#include <set>
#include <string>

namespace zel::core {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTarget = "zel_core::project::houdini_emit";
constexpr std::string_view kPackageRootPlaceholder = "$ZEL_PACKAGE_ROOT";
constexpr std::string_view kProjectLabel = "the project's zel.toml [runtime]";

std::string shown(const fs::path& path) {
  return base::text::path_to_utf8_lossy(path);
}

bool path_exists(const fs::path& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

package::HoudiniEnvSetting prepend(std::string name, std::string value) {
  return {std::move(name), package::HoudiniEnvValue{package::HoudiniEnvValue::List{
                               package::HoudiniEnvMethod::Prepend, {std::move(value)}}}};
}

bool mentions_package_root(const package::ManifestEnvEntry& entry) {
  if (!entry.value)
    return false;
  if (const auto* plain = std::get_if<package::EnvValue::Plain>(&entry.value->value))
    return plain->find(kPackageRootPlaceholder) != std::string::npos;
  for (const auto& branch : std::get<package::EnvValue::Branches>(entry.value->value))
    if (branch.set.find(kPackageRootPlaceholder) != std::string::npos)
      return true;
  return false;
}

ProjectError missing_required(std::string_view name, std::string_view slug) {
  return ProjectError::MissingRequiredEnv{std::string(name), std::string(slug)};
}

// Whether the package's own entry goes into its file, or an error when neither the package
// nor the project gives the variable a value.
std::expected<bool, ProjectError> package_entry_emitted(std::string_view name,
                                                        const package::ManifestEnvEntry& own,
                                                        const package::RuntimeEnv& project,
                                                        std::string_view slug) {
  const package::ManifestEnvEntry* project_entry = project.find(name);
  const bool own_value = own.value.has_value();
  if (project_entry == nullptr) {
    if (!own_value)
      return std::unexpected(missing_required(name, slug));
    return true;
  }
  const bool project_value = project_entry->value.has_value();
  if (project_entry->method == package::EnvMethod::Set) {
    // The project's value, in the overrides manifest, takes the variable over.
    if (!project_value)
      return std::unexpected(missing_required(name, slug));
    return false;
  }
  // The project prepends or appends its part through the overrides manifest.
  if (own_value)
    return true;
  if (!project_value)
    return std::unexpected(missing_required(name, slug));
  return false;
}

std::expected<void, ProjectError> write_package_file(const fs::path& file,
                                                     const package::HoudiniPackage& record) {
  // A sync that changes nothing leaves the files as they are, unflushed and undated.
  if (auto written =
          write_file_atomically_if_changed(file, package::houdini_package_to_json(record));
      !written)
    return std::unexpected(ProjectError::from_io(std::move(written.error())));
  return {};
}

} // namespace

std::expected<void, ProjectError>
runtime_env_to_houdini(std::string_view name, const package::ManifestEnvEntry& entry,
                       std::string_view root_text, bool dev_install, std::string_view label,
                       std::vector<package::HoudiniEnvSetting>& env) {
  const package::Placeholders placeholders{
      {std::string(kPackageRootPlaceholder), std::string(root_text)}};
  auto value = package::env_value_to_houdini(entry, placeholders, dev_install);
  if (!value)
    return std::unexpected(ProjectError::InvalidEnvExpression{
        std::string(name), std::string(label), package::fmt_condition_error(value.error())});
  if (!value->is_none())
    env.push_back({std::string(name), std::move(*value)});
  return {};
}

std::expected<package::HoudiniPackage, ProjectError>
emit_houdini_package(const InstalledPackage& installed,
                     const std::optional<fs::path>& site_packages,
                     const package::RuntimeEnv& project_runtime) {
  const package::PackageManifest& manifest = installed.manifest;
  const std::string slug(package::package_path_slug(manifest.package.path));
  const std::string root_text = shown(installed.path);

  package::HoudiniPackage record;
  record.hpath = std::vector<std::string>{root_text};
  std::vector<package::HoudiniEnvSetting> env;
  if (site_packages && !manifest.python_dependencies.empty())
    env.push_back(prepend("PYTHONPATH", shown(*site_packages)));
  if (const fs::path python = installed.path / "python"; path_exists(python))
    env.push_back(prepend("PYTHONPATH", shown(python)));
  if (const fs::path scripts = installed.path / "scripts"; path_exists(scripts))
    env.push_back(prepend("HOUDINI_SCRIPT_PATH", shown(scripts)));
  for (const auto& [name, entry] : manifest.runtime) {
    auto emitted = package_entry_emitted(name, entry, project_runtime, slug);
    if (!emitted)
      return std::unexpected(std::move(emitted.error()));
    if (!*emitted)
      continue;
    if (auto added = runtime_env_to_houdini(name, entry, root_text, installed.is_dev, slug, env);
        !added)
      return std::unexpected(std::move(added.error()));
  }
  if (!env.empty())
    record.env = std::move(env);
  if (manifest.compat.houdini)
    record.enable = package::compile_validated_houdini_requirement(*manifest.compat.houdini);
  return record;
}

std::expected<void, ProjectError>
write_houdini_manifest(const fs::path& packages_dir, const InstalledPackage& installed,
                       const std::optional<fs::path>& site_packages,
                       const package::RuntimeEnv& project_runtime) {
  auto record = emit_houdini_package(installed, site_packages, project_runtime);
  if (!record)
    return std::unexpected(std::move(record.error()));
  const fs::path file =
      config::houdini_manifest_path(packages_dir, installed.manifest.package.path);
  if (auto written = write_package_file(file, *record); !written)
    return written;
  base::log::debug(kTarget, "Generated Houdini manifest for {}",
                   package::package_path_slug(installed.manifest.package.path));
  return {};
}

std::expected<void, ProjectError> write_project_overrides(const fs::path& packages_dir,
                                                          const package::RuntimeEnv& runtime) {
  const fs::path file = packages_dir / std::string(kProjectOverridesFile);
  std::vector<package::HoudiniEnvSetting> env;
  for (const auto& [name, entry] : runtime) {
    if (mentions_package_root(entry))
      base::log::warn(kTarget,
                      "project [runtime] override '{}' references $ZEL_PACKAGE_ROOT, which is "
                      "undefined at project level and will expand to an empty string",
                      name);
    auto value = package::env_value_to_houdini(entry, {}, /*dev_install=*/false);
    if (!value)
      return std::unexpected(ProjectError::InvalidEnvExpression{
          name, std::string(kProjectLabel), package::fmt_condition_error(value.error())});
    if (!value->is_none())
      env.push_back({name, std::move(*value)});
  }
  if (env.empty()) {
    std::error_code ec;
    if (!fs::remove(file, ec)) {
      if (ec)
        return std::unexpected(ProjectError::from_io(base::fs::IoOp{
            "remove project overrides manifest", file, base::fs::IoError::from_code(ec)}));
      return {};
    }
    base::log::debug(kTarget, "Removed project overrides manifest (nothing to emit)");
    return {};
  }
  package::HoudiniPackage record;
  record.env = std::move(env);
  if (auto written = write_package_file(file, record); !written)
    return written;
  base::log::debug(kTarget, "Generated project overrides manifest");
  return {};
}

std::expected<void, ProjectError>
remove_stale_houdini_manifests(const fs::path& packages_dir,
                               std::span<const InstalledPackage> packages) {
  std::error_code ec;
  static_cast<void>(fs::status(packages_dir, ec));
  if (ec)
    return {};
  std::set<std::string, std::less<>> kept;
  for (const InstalledPackage& installed : packages)
    kept.insert(package::package_path_dotted(installed.manifest.package.path));
  auto entries = platform::fs::list_dir(packages_dir);
  if (!entries)
    return std::unexpected(
        ProjectError::from_io(base::fs::IoOp{"read project packages directory", packages_dir,
                                             base::fs::IoError::from_code(entries.error().code)}));
  for (const platform::fs::DirEntry& entry : *entries) {
    const std::string& name = entry.name;
    if (entry.kind != platform::fs::DirEntry::Kind::Other || !base::text::is_valid_utf8(name) ||
        name == kProjectOverridesFile || name.size() < 5 || !name.ends_with(".json"))
      continue;
    if (kept.contains(std::string_view(name).substr(0, name.size() - 5)))
      continue;
    const fs::path path = packages_dir / name;
    if (!fs::is_regular_file(fs::symlink_status(path, ec)))
      continue;
    if (fs::remove(path, ec); ec)
      base::log::warn(kTarget, "Failed to remove stale Houdini manifest {}: {}", shown(path),
                      ec.message());
    else
      base::log::debug(kTarget, "Removed stale Houdini manifest: {}", shown(path));
  }
  return {};
}

} // namespace zel::core
