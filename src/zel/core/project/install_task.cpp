#include "zel/core/project/install_task.hpp"

#include "base/log/log.hpp"
#include "zel/core/store/install_package.hpp"

namespace zel::core {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTarget = "zel_core::project";

// The first package of the snapshot with this name (package path or slug) and exactly this
// version text.
const InstalledPackage* already_installed(const std::vector<InstalledPackage>& installed,
                                          std::string_view name, std::string_view version) {
  for (const InstalledPackage& package : installed)
    if (package_name_matches(package, name) && package.version == version)
      return &package;
  return nullptr;
}

std::expected<InstallOutcome, ProjectError> install_local(const InstallTaskInput& input,
                                                          const package::PathDependency& spec) {
  const InstallMode mode = spec.link ? InstallMode::DevLink : InstallMode::DevCopy;
  fs::path source(spec.path);
  if (source.is_relative() && !input.project_root.empty())
    source = input.project_root / source;
  auto installed = install_package(*input.store, source, mode);
  if (!installed)
    return std::unexpected(ProjectError::from_storage(std::move(installed.error())));
  return InstallOutcome{std::move(*installed), std::nullopt, LockedPathSource{spec.path}};
}

std::expected<InstallOutcome, ProjectError> install_url(const InstallTaskInput& input,
                                                        const package::UrlDependency& spec) {
  if (auto outcome = already_installed_outcome(input))
    return std::move(*outcome);
  auto source = make_package_source(spec.url, spec.version);
  if (!source)
    return std::unexpected(ProjectError::InvalidPackageSource{std::move(source.error())});
  auto fetched = fetch_and_install_package(*source, *input.store, input.fetcher, input.name,
                                           spec.version, input.cancel, input.progress);
  if (!fetched)
    return std::unexpected(std::move(fetched.error()));
  return InstallOutcome{std::move(fetched->first), std::move(fetched->second),
                        LockedUrlSource{spec.url, spec.version}};
}

std::expected<InstallOutcome, ProjectError>
install_from_registry(const InstallTaskInput& input, const package::RegistryDependency& spec) {
  if (auto outcome = already_installed_outcome(input))
    return std::move(*outcome);
  if (!input.registries || input.registries->size() == 0)
    return std::unexpected(ProjectError::NoRegistriesConfigured{input.name, spec.version});
  auto entry = registry_set_get_version(*input.registries, input.name, spec.version, spec.registry);
  if (!entry)
    return std::unexpected(
        ProjectError::RegistryResolution{input.name, spec.version, std::move(entry.error())});
  auto source = make_package_source(entry->dl, spec.version);
  if (!source)
    return std::unexpected(ProjectError::InvalidPackageSource{std::move(source.error())});
  auto checked = parse_checksum(std::move(*source), entry->cksum);
  if (!checked)
    return std::unexpected(ProjectError::InvalidPackageSource{std::move(checked.error())});
  auto fetched = fetch_and_install_package(*checked, *input.store, input.fetcher, input.name,
                                           spec.version, input.cancel, input.progress);
  if (!fetched)
    return std::unexpected(std::move(fetched.error()));
  return InstallOutcome{std::move(fetched->first), std::move(fetched->second),
                        LockedUrlSource{entry->dl, spec.version}};
}

} // namespace

std::optional<InstallOutcome> already_installed_outcome(const InstallTaskInput& input) {
  if (!input.installed)
    return std::nullopt;
  const auto* url = std::get_if<package::UrlDependency>(&input.spec.value);
  const auto* registry = std::get_if<package::RegistryDependency>(&input.spec.value);
  if (url == nullptr && registry == nullptr)
    return std::nullopt;
  const std::string& version = url ? url->version : registry->version;
  const InstalledPackage* match = already_installed(*input.installed, input.name, version);
  if (match == nullptr)
    return std::nullopt;
  base::log::info(kTarget, "Package {}@{} already installed", input.name, version);
  std::optional<LockedSource> locked;
  if (url)
    locked = LockedUrlSource{url->url, url->version};
  return InstallOutcome{*match, std::nullopt, std::move(locked)};
}

std::expected<InstallOutcome, ProjectError> install_dependency_task(const InstallTaskInput& input) {
  return std::visit(
      [&](const auto& spec) -> std::expected<InstallOutcome, ProjectError> {
        using Spec = std::decay_t<decltype(spec)>;
        if constexpr (std::is_same_v<Spec, package::PathDependency>)
          return install_local(input, spec);
        else if constexpr (std::is_same_v<Spec, package::UrlDependency>)
          return install_url(input, spec);
        else
          return install_from_registry(input, spec);
      },
      input.spec.value);
}

std::expected<std::pair<InstalledPackage, std::string>, ProjectError>
fetch_and_install_package(const PackageSource& source, const StorageManager& store,
                          const ArchiveFetcher& fetcher, std::string_view name,
                          std::string_view version, const std::atomic<bool>* cancel,
                          const base::http::Progress& progress) {
  auto fetched = fetch_package_archive(fetcher, name, source, progress, cancel);
  if (!fetched)
    return std::unexpected(ProjectError::from_fetch(std::move(fetched.error())));
  auto installed = install_package(store, fetched->install_dir, InstallMode::Registry);
  if (!installed)
    return std::unexpected(ProjectError::from_storage(std::move(installed.error())));
  base::log::info(kTarget, "Successfully fetched and installed {}@{}", name, version);
  return std::pair{std::move(*installed), std::move(fetched->tree_hash)};
}

} // namespace zel::core
