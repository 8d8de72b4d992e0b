#include "desktop/projects/installed_versions.hpp"

#include <variant>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "base/log/log.hpp"
#include "base/semver/requirement.hpp"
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

// Whether an installed version lies inside what the project asks for: the same text when it
// asks for one exact version (as the sync finds it in the store), else the requirement's
// versions.
class Wanted {
public:
  explicit Wanted(std::optional<std::string_view> text) : text_(text) {
    if (text_ && !base::semver::Version::parse(*text_))
      requirement_ = base::semver::VersionReq::parse(*text_);
  }

  bool admits(std::string_view version) const {
    if (!text_ || version == *text_)
      return true;
    if (!requirement_)
      return false;
    const auto parsed = base::semver::Version::parse(version);
    return parsed && requirement_->matches(*parsed);
  }

private:
  std::optional<std::string_view> text_;
  std::optional<base::semver::VersionReq> requirement_;
};

std::string listed(const std::vector<std::string_view>& versions, std::string_view one,
                   std::string_view several) {
  return fmt::format("the installed {} {}", fmt::join(versions, ", "),
                     versions.size() == 1 ? one : several);
}

} // namespace

// Both reads happen once per run, whatever number of packages ask.
class InstalledVersions {
public:
  InstalledVersions(std::filesystem::path manifest, std::string houdini_version)
      : manifest_path_(std::move(manifest)), houdini_version_(std::move(houdini_version)) {}

  bool holds(std::string_view name, std::string_view version) {
    for (const auto& package : installed())
      if (package.version == version && zel::core::package_name_matches(package, name))
        return true;
    return false;
  }

  // A range takes its newest installed version, as the registries would answer it; only a
  // package given without a version keeps to what the last manifest named.
  InstalledChoice choose(std::string_view name, std::optional<std::string_view> wanted) {
    const auto last = wanted ? std::nullopt : last_named(name);
    return choose_installed_version(installed(), name, last, houdini_version_, wanted);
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

InstalledChoice choose_installed_version(std::span<const zel::core::InstalledPackage> installed,
                                         std::string_view name,
                                         std::optional<std::string_view> last_named,
                                         std::string_view houdini_version,
                                         std::optional<std::string_view> wanted) {
  const auto versions = zel::core::installed_versions_of(installed, name);
  if (versions.empty())
    return std::unexpected(std::string("no version of it is installed on this computer"));
  const Wanted inside(wanted);
  const zel::core::InstalledPackage* newest = nullptr;
  std::vector<std::string_view> unsuited;
  std::vector<std::string_view> outside;
  for (const auto* package : versions) {
    if (!inside.admits(package->version)) {
      outside.push_back(package->version);
      continue;
    }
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
  if (!unsuited.empty())
    return std::unexpected(listed(unsuited, "does", "do") +
                           fmt::format(" not suit Houdini {}", houdini_version));
  return std::unexpected(listed(outside, "does", "do") + fmt::format(" not match {}", *wanted));
}

bool InstalledVersionLookup::holds(std::string_view name, std::string_view version) const {
  return versions_->holds(name, version);
}

InstalledChoice InstalledVersionLookup::choose(std::string_view name,
                                               std::optional<std::string_view> wanted) const {
  return versions_->choose(name, wanted);
}

InstalledVersionLookup installed_version_lookup(std::filesystem::path folder,
                                                std::string houdini_version) {
  return InstalledVersionLookup(std::make_shared<InstalledVersions>(std::move(folder) / "zel.toml",
                                                                    std::move(houdini_version)));
}

} // namespace desktop::projects
