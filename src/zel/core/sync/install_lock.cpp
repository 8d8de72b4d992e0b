#include "zel/core/sync/install_lock.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <set>
#include <thread>

#include "base/log/log.hpp"
#include "base/text/utf8.hpp"
#include "base/time/rfc3339.hpp"
#include "platform/host.hpp"
#include "zel/config/path_text.hpp"
#include "zel/core/python/dependency_collection.hpp"
#include "zel/core/python/package_python_env.hpp"
#include "zel/core/registry/resolved_registry.hpp"
#include "zel/core/store/lock_write.hpp"
#include "zel/core/tree_hash.hpp"

namespace zel::core {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTarget = "zel_core::project";
// The Python of a package whose Houdini bound names none, as its pins were resolved for.
constexpr PythonVersion kPinsPythonVersion{3, 11, std::nullopt};

using RegistryEntries = std::map<std::string, RegistryEntry>;

// Every registry dependency's build looked up at once, before anything is installed, so that
// one that cannot be resolved fails the install with the store as it was. The answers give the
// lock its download addresses, also for packages the store already holds.
// `held` names the dependencies that need no answer (a locked install finds them in the store).
std::expected<RegistryEntries, InstallError>
resolve_registry_dependencies(const PackageProject& project,
                              const package::PackageManifest& manifest,
                              const std::set<std::string>& held = {}) {
  struct Lookup {
    std::string name;
    const package::RegistryDependency* spec;
    std::optional<std::expected<RegistryEntry, RegistryError>> answer;
  };
  std::vector<Lookup> lookups;
  for (const auto& [name, spec] : manifest.dependencies)
    if (const auto* registry = std::get_if<package::RegistryDependency>(&spec.value);
        registry != nullptr && !held.contains(name))
      lookups.push_back({name, registry, std::nullopt});
  if (lookups.empty())
    return RegistryEntries{};
  auto registries = project_registry_set(project, manifest);
  if (!registries)
    return std::unexpected(InstallError{InstallError::Project{std::move(registries.error())}});
  if (!*registries || (*registries)->size() == 0)
    return std::unexpected(InstallError{InstallError::Project{ProjectError::NoRegistriesConfigured{
        lookups.front().name, lookups.front().spec->version}}});
  {
    std::vector<std::jthread> threads;
    for (Lookup& lookup : lookups)
      threads.emplace_back([&lookup, &set = **registries] {
        lookup.answer =
            registry_set_get_version(set, lookup.name, lookup.spec->version, lookup.spec->registry);
      });
  }
  RegistryEntries entries;
  for (Lookup& lookup : lookups) {
    if (!*lookup.answer)
      return std::unexpected(InstallError{InstallError::Project{ProjectError::RegistryResolution{
          lookup.name, lookup.spec->version, std::move(lookup.answer->error())}}});
    entries.emplace(lookup.name, std::move(**lookup.answer));
  }
  return entries;
}

// The sync of the manifest's dependencies, each registry one installed from the build looked
// up beforehand (its pinned registry already honoured then).
std::expected<SyncOutcomes, InstallError> sync_resolved(const PackageProject& project,
                                                        const package::PackageManifest& manifest,
                                                        const RegistryEntries& entries,
                                                        const SyncOptions& options) {
  package::PackageManifest unpinned = manifest;
  unpinned.dependencies.clear();
  for (const auto& [name, written] : manifest.dependencies) {
    package::DependencySpec spec = written;
    if (auto* registry = std::get_if<package::RegistryDependency>(&spec.value))
      registry->registry = std::nullopt;
    unpinned.dependencies.insert_or_assign(name, std::move(spec));
  }
  SyncOptions resolved = options;
  std::vector<std::unique_ptr<PackageRegistry>> registries;
  registries.push_back(std::make_unique<ResolvedRegistry>(
      std::map<std::string, RegistryEntry>(entries.begin(), entries.end())));
  resolved.registries = std::make_shared<const RegistrySet>(std::move(registries));
  auto outcomes = sync_manifest_dependencies(project, unpinned, resolved);
  if (!outcomes)
    return std::unexpected(InstallError{InstallError::Sync{std::move(outcomes.error())}});
  return std::move(*outcomes);
}

// What the manifest asks of a dependency, as the lock records it: the version requirement of a
// registry dependency, the address and version of a URL one, the folder of a path one.
std::string wanted_text(const package::DependencySpec& spec) {
  if (const auto* registry = std::get_if<package::RegistryDependency>(&spec.value))
    return registry->version;
  if (const auto* url = std::get_if<package::UrlDependency>(&spec.value))
    return fmt::format("{} {}", url->url, url->version);
  return std::get<package::PathDependency>(spec.value).path;
}

std::string locked_text(const LockedDependency& locked, const package::DependencySpec& spec) {
  if (const auto* url = std::get_if<LockedUrlSource>(&locked.source))
    return std::holds_alternative<package::RegistryDependency>(spec.value)
               ? url->version
               : fmt::format("{} {}", url->url, url->version);
  const auto& path = std::get<LockedPathSource>(locked.source).path;
  return config::path_text(path).value_or(base::text::path_to_utf8_lossy(path));
}

// Whether the lock's entry was made from the manifest's dependency as it is written now.
bool lock_answers(const LockedDependency& locked, const package::DependencySpec& spec) {
  const auto* url = std::get_if<LockedUrlSource>(&locked.source);
  const auto* path = std::get_if<LockedPathSource>(&locked.source);
  if (const auto* registry = std::get_if<package::RegistryDependency>(&spec.value))
    return url != nullptr && url->version == registry->version;
  if (const auto* wanted = std::get_if<package::UrlDependency>(&spec.value))
    return url != nullptr && url->url == wanted->url && url->version == wanted->version;
  return path != nullptr &&
         path->path == config::path_from_text(std::get<package::PathDependency>(spec.value).path);
}

// The manifest with each dependency held to the version its lock names. A lock made from
// another manifest is refused rather than followed.
std::expected<package::PackageManifest, InstallError>
pin_to_lock(const package::PackageManifest& manifest, const ProjectLock& lock) {
  for (const auto& [name, locked] : lock.dependencies)
    if (manifest.dependencies.find(name) == nullptr)
      return std::unexpected(InstallError{InstallError::LockStale{name, false}});
  package::PackageManifest pinned = manifest;
  pinned.dependencies.clear();
  for (const auto& [name, written] : manifest.dependencies) {
    const auto locked = lock.dependencies.find(name);
    if (locked == lock.dependencies.end())
      return std::unexpected(InstallError{InstallError::LockStale{name, true}});
    if (!lock_answers(locked->second, written))
      return std::unexpected(InstallError{InstallError::LockMismatch{
          name, locked_text(locked->second, written), wanted_text(written)}});
    package::DependencySpec spec = written;
    if (auto* registry = std::get_if<package::RegistryDependency>(&spec.value))
      registry->version = locked->second.version;
    pinned.dependencies.insert_or_assign(name, std::move(spec));
  }
  return pinned;
}

// The packages installed must be the ones locked: those fetched anew by the checksum of their
// download, those the store held by the checksum of their files.
std::expected<void, InstallError> check_locked_checksums(const SyncOutcomes& outcomes,
                                                         const ProjectLock& lock) {
  for (const auto& [name, outcome] : outcomes) {
    const auto locked = lock.dependencies.find(name);
    if (locked == lock.dependencies.end() || !locked->second.checksum)
      continue;
    std::string actual;
    if (outcome.checksum) {
      actual = *outcome.checksum;
    } else if (!outcome.installed.is_dev) {
      auto hash = compute_tree_hash(outcome.installed.path);
      if (!hash)
        return std::unexpected(
            InstallError{InstallError::Project{ProjectError::from_io(std::move(hash.error()))}});
      actual = std::move(*hash);
    } else {
      continue; // a developer copy or link is the creator's own folder, not a locked download
    }
    if (*locked->second.checksum != actual)
      return std::unexpected(InstallError{
          InstallError::LockedChecksum{name, *locked->second.checksum, std::move(actual)}});
  }
  return {};
}

// The registry dependencies the store already holds at the version the lock names: a locked
// install asks no registry for them.
std::expected<std::set<std::string>, InstallError>
held_at_locked_version(const PackageProject& project, const package::PackageManifest& pinned) {
  auto installed = list_installed_packages(*project.store);
  if (!installed)
    return std::unexpected(InstallError{
        InstallError::Project{ProjectError::from_storage(std::move(installed.error()))}});
  std::set<std::string> held;
  for (const auto& [name, spec] : pinned.dependencies) {
    const auto* registry = std::get_if<package::RegistryDependency>(&spec.value);
    if (registry == nullptr)
      continue;
    for (const InstalledPackage& package : *installed)
      if (package_name_matches(package, name) && package.version == registry->version)
        held.insert(name);
  }
  return held;
}

// The Python distributions the package and its installed dependencies declare, for the
// Python their Houdini bound maps to.
std::expected<PythonDependencyCollection, InstallError>
declared_python(const package::PackageManifest& manifest,
                std::span<const InstalledPackage> installed) {
  std::vector<const package::PackageManifest*> manifests = {&manifest};
  for (const InstalledPackage& package : installed)
    manifests.push_back(&package.manifest);
  const auto houdini = package::manifest_houdini_lower_bound(manifest.compat);
  auto collection = collect_python_dependencies(manifests, houdini);
  if (!collection)
    return std::unexpected(InstallError{InstallError::Project{
        ProjectError::PythonResolution{BoxedError::from(collection.error())}}});
  return std::move(*collection);
}

// The set the lock pins, for the Python the packages ask for; a declared distribution the lock
// pins no version of fails, naming it. None when the lock pins nothing.
std::expected<std::optional<ResolvedDependencySet>, InstallError>
locked_python_set(const package::PackageManifest& manifest,
                  std::span<const InstalledPackage> installed, const ProjectLock& lock) {
  auto declared = declared_python(manifest, installed);
  if (!declared)
    return std::unexpected(std::move(declared.error()));
  for (const auto& [name, dependency] : declared->dependencies)
    if (!dependency.optional &&
        !lock.python_dependencies.contains(normalize_python_package_name(name)))
      return std::unexpected(InstallError{InstallError::LockPythonStale{name}});
  if (lock.python_dependencies.empty())
    return std::nullopt;
  ResolvedDependencySet set;
  set.python_version = declared->python_version.value_or(kPinsPythonVersion);
  for (const auto& [name, pinned] : lock.python_dependencies)
    set.packages.emplace(name, pinned.version);
  return set;
}

// The installed packages in the order of their names in [dependencies], as the lock lists them
// and the package environment reads them.
std::vector<InstalledPackage> in_name_order(std::span<const InstalledPackage> installed) {
  std::vector<InstalledPackage> ordered(installed.begin(), installed.end());
  std::ranges::sort(ordered, {}, [](const InstalledPackage& package) {
    return package.manifest.package.path.text();
  });
  return ordered;
}

std::expected<LockedDependency, InstallError> locked_dependency(const std::string& name,
                                                                const InstallOutcome& outcome,
                                                                const package::DependencySpec& spec,
                                                                const RegistryEntries& entries) {
  LockedDependency locked{outcome.installed.version, outcome.checksum, LockedPathSource{}};
  if (const auto* path = std::get_if<package::PathDependency>(&spec.value)) {
    locked.source = LockedPathSource{config::path_from_text(path->path)};
    locked.checksum = std::nullopt;
    return locked;
  }
  if (const auto* url = std::get_if<package::UrlDependency>(&spec.value)) {
    locked.source = LockedUrlSource{url->url, url->version};
  } else {
    const auto& registry = std::get<package::RegistryDependency>(spec.value);
    locked.source = LockedUrlSource{entries.at(name).dl, registry.version};
  }
  // A package the store already held: the checksum of its installed files, as a fresh fetch
  // reports it.
  if (!locked.checksum) {
    auto hash = compute_tree_hash(outcome.installed.path);
    if (!hash)
      return std::unexpected(
          InstallError{InstallError::Project{ProjectError::from_io(std::move(hash.error()))}});
    locked.checksum = std::move(*hash);
  }
  return locked;
}

bool declares_python(const package::PackageManifest& manifest,
                     const std::vector<InstalledPackage>& installed) {
  return !manifest.python_dependencies.empty() ||
         std::ranges::any_of(installed, [](const InstalledPackage& package) {
           return !package.manifest.python_dependencies.empty();
         });
}

// `pinned`: the Python set the sync's environment was made of, when it made one.
std::expected<ProjectLock, InstallError>
build_lock(const package::PackageManifest& manifest, const SyncOutcomes& outcomes,
           const RegistryEntries& entries, const InstallRequest& request,
           const std::optional<std::optional<ResolvedDependencySet>>& pinned) {
  ProjectLock lock;
  lock.package = {manifest.package.path.text(), manifest.package.version};
  std::vector<InstalledPackage> installed;
  for (const auto& [name, outcome] : outcomes) {
    auto locked = locked_dependency(name, outcome, *manifest.dependencies.find(name), entries);
    if (!locked)
      return std::unexpected(std::move(locked.error()));
    lock.dependencies.emplace(name, std::move(*locked));
  }
  // In the order of the names, as the package environment reads them from the lock.
  for (const auto& [name, locked] : lock.dependencies)
    for (const auto& [outcome_name, outcome] : outcomes)
      if (outcome_name == name)
        installed.push_back(outcome.installed);
  if (declares_python(manifest, installed)) {
    auto pins = pinned ? std::expected<std::optional<ResolvedDependencySet>, ProjectError>(*pinned)
                       : pin_package_python_dependencies(manifest, installed, {});
    if (!pins)
      return std::unexpected(InstallError{InstallError::Project{std::move(pins.error())}});
    if (*pins)
      for (const auto& [name, version] : (*pins)->packages)
        lock.python_dependencies.emplace(name, LockedPythonDependency{version});
  }
  lock.metadata =
      LockMetadata{base::time::now_rfc3339(base::time::UtcSuffix::Z), request.zel_version,
                   std::string(platform::host().package_platform_key)};
  return lock;
}

// What the lock names, installed: the packages the store holds at their locked versions need no
// registry, the Python environment is made of the lock's pins (nothing is resolved), and what
// the lock does not answer fails, naming it.
std::expected<InstallReport, InstallError> install_locked(const PackageProject& project,
                                                          const package::PackageManifest& manifest,
                                                          const InstallRequest& request) {
  auto lock = read_lock_file(project.paths.lock_file);
  if (!lock)
    return std::unexpected(InstallError{InstallError::LockRead{std::move(lock.error())}});
  auto pinned = pin_to_lock(manifest, *lock);
  if (!pinned)
    return std::unexpected(std::move(pinned.error()));
  auto held = held_at_locked_version(project, *pinned);
  if (!held)
    return std::unexpected(std::move(held.error()));
  auto entries = resolve_registry_dependencies(project, *pinned, *held);
  if (!entries)
    return std::unexpected(std::move(entries.error()));

  std::optional<InstallError> python_mismatch;
  bool python_checked = false;
  SyncOptions sync = request.sync;
  sync.python_pins = [&](std::span<const InstalledPackage> installed)
      -> std::expected<std::optional<ResolvedDependencySet>, ProjectError> {
    python_checked = true;
    auto set = locked_python_set(manifest, in_name_order(installed), *lock);
    if (set)
      return std::move(*set);
    python_mismatch = std::move(set.error());
    return std::unexpected(
        ProjectError::PythonResolution{BoxedError{python_mismatch->message(), {}}});
  };
  auto outcomes = sync_resolved(project, *pinned, *entries, sync);
  if (!outcomes)
    return std::unexpected(python_mismatch ? std::move(*python_mismatch)
                                           : std::move(outcomes.error()));
  if (auto checked = check_locked_checksums(*outcomes, *lock); !checked)
    return std::unexpected(std::move(checked.error()));
  if (!python_checked) {
    // No installed package needs an environment; the package's own declarations must still be
    // pinned.
    std::vector<InstalledPackage> installed;
    for (const auto& [name, outcome] : *outcomes)
      installed.push_back(outcome.installed);
    if (declares_python(manifest, installed))
      if (auto set = locked_python_set(manifest, installed, *lock); !set)
        return std::unexpected(std::move(set.error()));
  }
  return InstallReport{std::move(*outcomes), std::move(*lock), false};
}

} // namespace

std::string InstallError::NoManifest::message() const {
  return fmt::format("No zel.toml found at {}", base::text::path_to_utf8_lossy(path));
}

std::string InstallError::LockStale::message() const {
  if (in_manifest)
    return fmt::format("zel.lock does not lock the dependency {}; run 'zel install' to update it",
                       name);
  return fmt::format(
      "zel.lock locks {}, which zel.toml no longer names; run 'zel install' to update it", name);
}

std::string InstallError::LockMismatch::message() const {
  return fmt::format("zel.lock locks {} as {}, but zel.toml asks for {}; run 'zel install' to "
                     "update it",
                     name, locked, wanted);
}

std::string InstallError::LockPythonStale::message() const {
  return fmt::format("zel.lock pins no version of the Python package {}, which is declared; run "
                     "'zel install' to update it",
                     name);
}

std::string InstallError::LockedChecksum::message() const {
  return fmt::format("The files of {} do not match zel.lock: expected checksum {}, got {}", name,
                     expected, actual);
}

CauseChain InstallError::causes() const {
  return kind.visit([](const auto& held) -> CauseChain {
    if constexpr (requires { held.causes(); })
      return held.causes();
    else
      return {};
  });
}

std::expected<InstallReport, InstallError> install_project(const PackageProject& project,
                                                           const InstallRequest& request) {
  auto loaded = load_project_manifest(project);
  if (!loaded)
    return std::unexpected(InstallError{InstallError::Project{std::move(loaded.error())}});
  if (!*loaded)
    return std::unexpected(InstallError{InstallError::NoManifest{project.root}});
  const package::PackageManifest& manifest = **loaded;

  if (request.locked)
    return install_locked(project, manifest, request);

  auto entries = resolve_registry_dependencies(project, manifest);
  if (!entries)
    return std::unexpected(std::move(entries.error()));
  // The environment of the packages is made of the set the lock is to pin, so that a locked
  // install of this lock finds it made.
  std::optional<std::optional<ResolvedDependencySet>> pinned;
  SyncOptions sync = request.sync;
  sync.python_pins = [&](std::span<const InstalledPackage> installed) {
    auto pins = pin_package_python_dependencies(manifest, in_name_order(installed), {});
    if (pins)
      pinned = *pins;
    return pins;
  };
  auto outcomes = sync_resolved(project, manifest, *entries, sync);
  if (!outcomes)
    return std::unexpected(std::move(outcomes.error()));
  auto lock = build_lock(manifest, *outcomes, *entries, request, pinned);
  if (!lock)
    return std::unexpected(std::move(lock.error()));
  if (auto written = write_lock_file(project.paths.lock_file, *lock); !written)
    return std::unexpected(InstallError{InstallError::LockWrite{std::move(written.error())}});
  base::log::info(kTarget, "Wrote {} with {} package(s)",
                  base::text::path_to_utf8_lossy(project.paths.lock_file),
                  lock->dependencies.size());
  return InstallReport{std::move(*outcomes), std::move(*lock), true};
}

} // namespace zel::core
