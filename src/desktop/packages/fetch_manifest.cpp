#include "desktop/packages/fetch_manifest.hpp"

#include <fmt/format.h>

#include "base/log/log.hpp"
#include "desktop/packages/package_config.hpp"
#include "desktop/packages/package_spec.hpp"
#include "zel/core/error/fetch_manifest_error.hpp"
#include "zel/core/fetch/archive_fetcher.hpp"
#include "zel/core/fetch/package_source.hpp"
#include "zel/core/store/install_package.hpp"
#include "zel/package/load_manifest.hpp"

namespace desktop::packages {
namespace {

namespace core = ::zel::core;
namespace package = ::zel::package;

std::string_view slug_of(std::string_view name) {
  const auto slash = name.rfind('/');
  return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

struct Fetched {
  std::string version;
  package::PackageManifest manifest;
};

std::expected<Fetched, core::FetchManifestError> fetch(PackageResolver& resolver,
                                                       const core::RegistrySet& registries,
                                                       std::string_view name, std::string version) {
  if (version.empty()) {
    auto listed = core::registry_set_get_versions(registries, name);
    if (!listed)
      return std::unexpected(core::FetchManifestError::Registry{std::move(listed.error())});
    auto newest = newest_listed_version(*listed);
    if (!newest)
      return std::unexpected(core::FetchManifestError::NoVersions{std::string(name)});
    version = std::move(*newest);
  }

  const std::string_view slug = slug_of(name);
  if (core::is_package_installed(*resolver.store, slug, version)) {
    base::log::debug(kFetchManifestTarget, "fetch_manifest: CAS hit for {}@{}", name, version);
    auto folder = core::storage_package_dir(*resolver.store, slug, version);
    if (!folder)
      return std::unexpected(core::FetchManifestError::Storage{std::move(folder.error())});
    auto manifest = package::load_manifest(*folder / "zel.toml");
    if (!manifest)
      return std::unexpected(core::FetchManifestError::Manifest{std::move(manifest.error())});
    return Fetched{std::move(version), std::move(*manifest)};
  }
  base::log::debug(kFetchManifestTarget,
                   "fetch_manifest: CAS miss for {}@{}, fetching via registry", name, version);
  auto entry = core::registry_set_get_version(registries, name, version, std::nullopt);
  if (!entry)
    return std::unexpected(core::FetchManifestError::Registry{std::move(entry.error())});
  auto source = core::make_package_source(entry->dl, version);
  if (source)
    source = core::parse_checksum(std::move(*source), entry->cksum);
  if (!source)
    return std::unexpected(core::FetchManifestError::Fetch{
        core::ArchiveError::InvalidSource{std::move(source.error())}});
  auto fetcher = core::archive_fetcher_for_store(*resolver.store);
  if (!fetcher)
    return std::unexpected(core::FetchManifestError::Fetch{std::move(fetcher.error())});
  auto fetched = core::fetch_package_archive(*fetcher, name, *source);
  if (!fetched)
    return std::unexpected(core::FetchManifestError::Fetch{std::move(fetched.error())});
  auto installed =
      core::install_package(*resolver.store, fetched->install_dir, core::InstallMode::Registry);
  if (!installed)
    return std::unexpected(core::FetchManifestError::Storage{std::move(installed.error())});
  base::log::info(kFetchManifestTarget, "fetch_manifest: installed {}@{} into CAS", name, version);
  return Fetched{std::move(version), std::move(installed->manifest)};
}

} // namespace

std::optional<std::string> newest_listed_version(std::span<const core::RegistryEntry> entries) {
  const core::RegistryEntry* best = nullptr;
  for (const auto& entry : entries) {
    if (entry.yanked)
      continue;
    if (best == nullptr || compare_version_texts(best->vers, entry.vers) <= 0)
      best = &entry;
  }
  if (best == nullptr)
    return std::nullopt;
  return best->vers;
}

std::expected<ResolvedPackage, AppError> fetch_manifest(PackageResolver& resolver,
                                                        std::string_view spec) {
  const auto parts = packages::split_package_spec(spec);
  if (!resolver.registries)
    resolver.registries = std::make_shared<RunRegistries>();
  auto registries = resolver.registries->set();
  if (!registries)
    return std::unexpected(AppError{ErrorCode::PackageError, registries.error(), std::nullopt});
  std::string version;
  if (parts.version && *parts.version != "latest")
    version = std::string(*parts.version);
  auto fetched = fetch(resolver, **registries, parts.name, std::move(version));
  if (!fetched)
    return std::unexpected(
        AppError{ErrorCode::PackageError,
                 fmt::format("Could not resolve package {}: {}", spec, fetched.error().message()),
                 std::nullopt});

  const std::string path(fetched->manifest.package.path.text());
  auto root = core::storage_package_dir(*resolver.store,
                                        package::package_path_slug(fetched->manifest.package.path),
                                        fetched->version);
  if (!root)
    return std::unexpected(
        AppError{ErrorCode::PackageError,
                 fmt::format("Could not resolve package {}: {}", spec, root.error().message()),
                 std::nullopt});
  if (resolver.installed)
    resolver.installed->push_back(
        core::InstalledPackage{fetched->version, fetched->manifest, *root, false});
  return ResolvedPackage{path, *root, std::move(fetched->manifest), false};
}

} // namespace desktop::packages
