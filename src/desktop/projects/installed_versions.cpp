#include "desktop/projects/installed_versions.hpp"

#include <memory>
#include <variant>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "base/log/log.hpp"
#include "desktop/packages/houdini_compat.hpp"
#include "desktop/packages/package_store.hpp"
#include "desktop/projects/project_manifest.hpp"
#include "zel/core/store/installed_lookup.hpp"
#include "zel/core/store/storage.hpp"
#include "zel/package/load_manifest.hpp"

namespace desktop::projects {
namespace {

bool suits(const zel::core::InstalledPackage& package, std::string_view houdini_version) {
  const auto& range = package.manifest.compat.houdini;
  return !range || packages::houdini_version_satisfies(houdini_version, range->text());
}

// Both reads happen once per run, whatever number of packages ask.
class InstalledVersions {
public:
  InstalledVersions(std::filesystem::path manifest, std::string houdini_version)
      : manifest_path_(std::move(manifest)), houdini_version_(std::move(houdini_version)) {}

  InstalledChoice choose(std::string_view name) {
    return choose_installed_version(installed(), name, last_named(name), houdini_version_);
  }

private:
  std::optional<std::string_view> last_named(std::string_view name) {
    if (!manifest_read_) {
      manifest_read_ = true;
      if (auto loaded = zel::package::load_manifest(manifest_path_))
        manifest_ = std::move(*loaded);
      else
        base::log::debug(kSetupTarget, "No previous zel.toml to keep installed versions from: {}",
                         loaded.error().message());
    }
    const auto* spec = manifest_ ? manifest_->dependencies.find(name) : nullptr;
    const auto* registry =
        spec ? std::get_if<zel::package::RegistryDependency>(&spec->value) : nullptr;
    if (registry == nullptr)
      return std::nullopt;
    return registry->version;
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
  std::string houdini_version_;
  bool manifest_read_ = false;
  std::optional<zel::package::PackageManifest> manifest_;
  std::optional<std::vector<zel::core::InstalledPackage>> installed_;
};

} // namespace

InstalledChoice choose_installed_version(std::span<const zel::core::InstalledPackage> installed,
                                         std::string_view name,
                                         std::optional<std::string_view> last_named,
                                         std::string_view houdini_version) {
  const auto versions = zel::core::installed_versions_of(installed, name);
  if (versions.empty())
    return std::unexpected(std::string("no version of it is installed on this computer"));
  const zel::core::InstalledPackage* newest = nullptr;
  std::vector<std::string_view> unsuited;
  for (const auto* package : versions) {
    if (!suits(*package, houdini_version)) {
      unsuited.push_back(package->version);
      continue;
    }
    if (last_named && package->version == *last_named)
      return package->version;
    if (newest == nullptr)
      newest = package;
  }
  if (newest != nullptr)
    return newest->version;
  return std::unexpected(fmt::format("the installed {} {} not suit Houdini {}",
                                     fmt::join(unsuited, ", "),
                                     unsuited.size() == 1 ? "does" : "do", houdini_version));
}

InstalledVersionLookup installed_version_lookup(std::filesystem::path folder,
                                                std::string houdini_version) {
  auto versions = std::make_shared<InstalledVersions>(std::move(folder) / "zel.toml",
                                                      std::move(houdini_version));
  return [versions](std::string_view name) { return versions->choose(name); };
}

} // namespace desktop::projects
