#include "desktop/projects/installed_versions.hpp"

#include <memory>
#include <variant>

#include "base/log/log.hpp"
#include "desktop/packages/package_store.hpp"
#include "desktop/projects/project_manifest.hpp"
#include "zel/package/load_manifest.hpp"

namespace desktop::projects {
namespace {

// Both reads happen once per run, whatever number of packages ask.
class PreviousInstalls {
public:
  explicit PreviousInstalls(std::filesystem::path manifest) : manifest_path_(std::move(manifest)) {}

  std::optional<std::string> version_of(std::string_view name) {
    const auto* manifest = previous_manifest();
    if (manifest == nullptr)
      return std::nullopt;
    const auto* spec = manifest->dependencies.find(name);
    const auto* registry =
        spec ? std::get_if<zel::package::RegistryDependency>(&spec->value) : nullptr;
    if (registry == nullptr)
      return std::nullopt;
    for (const auto& package : installed())
      if (zel::core::package_name_matches(package, name) && package.version == registry->version)
        return registry->version;
    return std::nullopt;
  }

private:
  const zel::package::PackageManifest* previous_manifest() {
    if (!manifest_read_) {
      manifest_read_ = true;
      if (auto loaded = zel::package::load_manifest(manifest_path_))
        manifest_ = std::move(*loaded);
      else
        base::log::debug(kSetupTarget, "No previous zel.toml to keep installed versions from: {}",
                         loaded.error().message());
    }
    return manifest_ ? &*manifest_ : nullptr;
  }

  const std::vector<zel::core::InstalledPackage>& installed() {
    if (!installed_) {
      installed_.emplace();
      auto store = packages::open_package_store();
      if (!store)
        return *installed_;
      if (auto listed = zel::core::list_installed_packages(*store->store))
        installed_ = std::move(*listed);
      else
        base::log::warn(kSetupTarget, "Could not list the installed packages: {}",
                        listed.error().message());
    }
    return *installed_;
  }

  std::filesystem::path manifest_path_;
  bool manifest_read_ = false;
  std::optional<zel::package::PackageManifest> manifest_;
  std::optional<std::vector<zel::core::InstalledPackage>> installed_;
};

} // namespace

InstalledVersionLookup previously_installed_versions(std::filesystem::path folder) {
  auto previous = std::make_shared<PreviousInstalls>(std::move(folder) / "zel.toml");
  return [previous](std::string_view name) { return previous->version_of(name); };
}

} // namespace desktop::projects
