#include "desktop/packages/package_resolver.hpp"

#include <fmt/format.h>

#include "base/log/log.hpp"
#include "base/semver/requirement.hpp"
#include "base/text/utf8.hpp"
#include "desktop/db/dev_packages.hpp"
#include "desktop/packages/package_manifest.hpp"
#include "desktop/packages/package_spec.hpp"
#include "desktop/packages/package_store.hpp"
#include "zel/package/load_manifest.hpp"

namespace desktop::packages {
namespace {

namespace fs = std::filesystem;

std::string_view slug_of(std::string_view name) {
  const auto slash = name.rfind('/');
  return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

ResolvedPackage resolved(fs::path root, ::zel::package::PackageManifest manifest, bool dev) {
  std::string name(manifest.package.path.text());
  return ResolvedPackage{std::move(name), std::move(root), std::move(manifest), dev};
}

} // namespace

std::strong_ordering compare_version_texts(std::string_view a, std::string_view b) {
  const auto va = base::semver::Version::parse(a);
  const auto vb = base::semver::Version::parse(b);
  if (va && vb)
    return base::semver::compare_with_build(*va, *vb);
  return a.compare(b) <=> 0;
}

std::expected<PackageResolver, AppError>
open_package_resolver(const std::optional<std::string>& target_id) {
  auto opened = open_package_store();
  if (!opened)
    return std::unexpected(std::move(opened.error()));
  PackageResolver resolver;
  resolver.store = std::move(opened->store);
  if (target_id) {
    if (auto db = db::open_db()) {
      if (auto links = db::query_dev_packages_for_target(*db, *target_id)) {
        for (auto& link : *links)
          resolver.dev_links.emplace(std::move(link.name), std::move(link.path));
      }
    }
  }
  return resolver;
}

const std::vector<::zel::core::InstalledPackage>& resolver_installed(PackageResolver& resolver) {
  if (!resolver.installed) {
    auto listed = ::zel::core::list_installed_packages(*resolver.store);
    if (!listed) {
      base::log::warn(kResolveTarget, "Failed to list installed packages: {}",
                      listed.error().message());
      resolver.installed.emplace();
    } else {
      resolver.installed = std::move(*listed);
    }
  }
  return *resolver.installed;
}

std::optional<ResolvedPackage> resolve_package_spec(PackageResolver& resolver,
                                                    std::string_view spec) {
  const auto parts = packages::split_package_spec(spec);
  const std::string name(parts.name);
  const bool versioned = parts.version.has_value();

  if (auto link = resolver.dev_links.find(name); link != resolver.dev_links.end()) {
    const fs::path manifest_path = fs::path(link->second) / "zel.toml";
    auto manifest = ::zel::package::load_manifest(manifest_path);
    if (manifest)
      return resolved(fs::path(link->second), std::move(*manifest), true);
    base::log::debug(kResolveTarget, "Failed to load dev manifest at {}: {}",
                     base::text::path_to_utf8_lossy(manifest_path), manifest.error().message());
  }

  if (versioned) {
    // A version that cannot be one folder name is never in the store.
    const auto folder =
        ::zel::core::storage_package_dir(*resolver.store, slug_of(name), *parts.version);
    if (!folder)
      return std::nullopt;
    auto manifest = packages::read_package_manifest(*folder);
    if (!manifest)
      return std::nullopt;
    return resolved(*folder, std::move(*manifest), false);
  }

  const ::zel::core::InstalledPackage* best = nullptr;
  for (const auto& candidate : resolver_installed(resolver)) {
    if (!::zel::core::package_name_matches(candidate, name))
      continue;
    if (best == nullptr || compare_version_texts(best->version, candidate.version) <= 0)
      best = &candidate;
  }
  if (best == nullptr)
    return std::nullopt;
  return resolved(best->path, best->manifest, false);
}

std::expected<std::pair<fs::path, ::zel::package::PackageManifest>, AppError>
resolve_source(const PackageScriptsSource& source) {
  if (const auto* path = std::get_if<PackageScriptsPath>(&source)) {
    auto manifest = packages::read_package_manifest(path->path);
    if (!manifest)
      return std::unexpected(std::move(manifest.error()));
    return std::pair{fs::path(path->path), std::move(*manifest)};
  }
  const auto& installed = std::get<PackageScriptsInstalled>(source);
  auto resolver = open_package_resolver(std::nullopt);
  if (!resolver)
    return std::unexpected(std::move(resolver.error()));
  const std::string spec = fmt::format("{}@{}", installed.name, installed.version);
  if (auto found = resolve_package_spec(*resolver, spec))
    return std::pair{std::move(found->root), std::move(found->manifest)};
  const auto parts = packages::split_package_spec(spec);
  const std::string message =
      parts.version ? fmt::format("Package {}@{} is not installed", parts.name, *parts.version)
                    : fmt::format("Package {} is not installed", packages::package_spec_name(spec));
  return std::unexpected(AppError{ErrorCode::PackageError, message, std::nullopt});
}

} // namespace desktop::packages
