#include "zel/core/store/install_package.hpp"

#include "base/log/log.hpp"
#include "base/log/panic.hpp"
#include "base/text/utf8.hpp"
#include "platform/fs/dir_link.hpp"
#include "zel/core/store/dev_install.hpp"
#include "zel/core/store/path_segment.hpp"
#include "zel/core/store/staging_path.hpp"
#include "zel/package/load_manifest.hpp"

#include <fmt/format.h>

namespace zel::core {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTarget = "zel_core::storage";

std::string shown(const fs::path& path) {
  return base::text::path_to_utf8_lossy(path);
}

StorageError io_op(std::string op, fs::path path, std::error_code code) {
  return StorageError::from_io(
      base::fs::IoOp{std::move(op), std::move(path), base::fs::IoError::from_code(code)});
}

// Two creators' packages with one slug share store folders. A folder holding the other
// creator's package is never silently replaced: the caller gets an error naming both.
std::expected<void, StorageError> check_same_creator(const fs::path& entry,
                                                     const package::PackageManifest& manifest) {
  auto check_one = [&](const fs::path& folder) -> std::expected<void, StorageError> {
    auto installed = package::load_manifest(folder / "zel.toml");
    if (!installed || installed->package.path == manifest.package.path)
      return {};
    return std::unexpected(StorageError::CreatorConflict{entry, installed->package.path.text(),
                                                         manifest.package.path.text(),
                                                         manifest.package.version});
  };
  if (auto checked = check_one(entry); !checked)
    return checked;
  // A developer container holds one copy per fingerprint.
  std::error_code ec;
  if (fs::is_symlink(fs::symlink_status(entry, ec)) || !fs::is_directory(entry, ec))
    return {};
  for (fs::directory_iterator it(entry, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_directory(ec) && !it->path().filename().native().starts_with('.'))
      if (auto checked = check_one(it->path()); !checked)
        return checked;
  }
  return {};
}

void remove_quietly(const fs::path& path) {
  std::error_code ignored;
  fs::remove_all(path, ignored);
}

// Errors of a copy into a staging folder name the place the files were meant for.
StorageError rebased(StorageError error, const fs::path& staging, const fs::path& target) {
  if (const auto* io = error.get_if<StorageError::Io>()) {
    base::fs::IoOp op = io->io;
    const std::string& from = staging.native();
    if (op.path.native().starts_with(from))
      op.path = fs::path(target.native() + op.path.native().substr(from.size()));
    return StorageError::from_io(std::move(op));
  }
  return error;
}

std::expected<InstalledPackage, StorageError>
install_registry_copy(const StorageManager& store, const fs::path& source,
                      package::PackageManifest manifest, const std::string& slug) {
  const std::string version = manifest.package.version;
  const auto placed = storage_package_dir(store, slug, version);
  if (!placed)
    return std::unexpected(placed.error());
  const fs::path& target = *placed;
  if (auto same = check_same_creator(target, manifest); !same)
    return std::unexpected(same.error());

  std::error_code ec;
  fs::create_directories(store.packages_dir(), ec);
  if (ec)
    return std::unexpected(io_op("create install target", target, ec));
  const fs::path staging = store_staging_path(store.packages_dir());
  if (auto copied = copy_package_tree(source, staging); !copied) {
    remove_quietly(staging);
    return std::unexpected(rebased(std::move(copied.error()), staging, target));
  }
  if (auto published = publish_install_entry(staging, target, slug, version); !published) {
    remove_quietly(staging);
    return std::unexpected(published.error());
  }
  base::log::info(kTarget, "Successfully installed {}{}@{}", "", slug, version);
  return InstalledPackage{version, std::move(manifest), target, false};
}

std::expected<InstalledPackage, StorageError> install_dev_copy(const fs::path& source,
                                                               package::PackageManifest manifest,
                                                               const std::string& slug,
                                                               const fs::path& container) {
  const std::string version = manifest.package.version;
  auto fingerprint = fingerprint_dev_source(source);
  if (!fingerprint)
    return std::unexpected(io_op("fingerprint dev source", source, fingerprint.error()));
  const fs::path target = dev_copy_path(container, *fingerprint);
  std::error_code ec;
  if (fs::is_symlink(fs::symlink_status(container, ec)))
    if (auto same = check_same_creator(container, manifest); !same)
      return std::unexpected(same.error());
  if (auto cleared = replace_prior_dev_link(container); !cleared)
    return std::unexpected(cleared.error());
  if (has_package_manifest(target)) {
    base::log::info(kTarget, "dev copy {}@{} ({}) already present; skipping recopy", slug, version,
                    *fingerprint);
    return InstalledPackage{version, std::move(manifest), target, true};
  }
  fs::create_directories(container, ec);
  if (ec)
    return std::unexpected(io_op("create dev container", container, ec));
  const fs::path staging = dev_staging_path(container);
  if (auto copied = copy_package_tree(source, staging); !copied) {
    remove_quietly(staging);
    return std::unexpected(copied.error());
  }
  if (auto committed = commit_dev_copy(staging, target); !committed)
    return std::unexpected(committed.error());
  base::log::info(kTarget, "Successfully installed {}{}@{}", "dev ", slug, version);
  return InstalledPackage{version, std::move(manifest), target, true};
}

std::expected<InstalledPackage, StorageError> install_dev_link(const fs::path& source,
                                                               package::PackageManifest manifest,
                                                               const std::string& slug,
                                                               const fs::path& container) {
  const std::string version = manifest.package.version;
  if (auto same = check_same_creator(container, manifest); !same)
    return std::unexpected(same.error());
  std::error_code ec;
  const fs::path canonical = fs::canonical(source, ec);
  if (ec)
    return std::unexpected(io_op("canonicalize link source", source, ec));
  const fs::path parent = container.parent_path();
  fs::create_directories(parent, ec);
  if (ec)
    return std::unexpected(io_op("create dev parent directory", parent, ec));
  // The link is made under a staging name and then takes the container's place in one step.
  const fs::path staged = store_staging_path(parent);
  if (auto linked = platform::fs::create_dir_link(canonical, staged); !linked)
    return std::unexpected(io_op("create dev link at", container, linked.error()));
  if (auto published = publish_install_entry(staged, container, slug, version); !published) {
    (void)platform::fs::remove_dir_link(staged);
    return std::unexpected(published.error());
  }
  base::log::info(kTarget, "Successfully installed {}{}@{}", "dev-link ", slug, version);
  return InstalledPackage{version, std::move(manifest), container, true};
}

} // namespace

std::expected<InstalledPackage, StorageError>
install_package(const StorageManager& store, const fs::path& source, InstallMode mode) {
  auto manifest = package::load_manifest(source / "zel.toml");
  if (!manifest)
    return std::unexpected(StorageError::Manifest{std::move(manifest.error())});
  const std::string slug(package::package_path_slug(manifest->package.path));
  const std::string& version = manifest->package.version;
  // The version comes from a file that may have been downloaded: it must stay one folder name.
  if (!is_safe_path_segment(version))
    return std::unexpected(StorageError::UnsafeName{"version", version});

  if (mode == InstallMode::DevLink && package::has_native_platforms(manifest->compat.platforms)) {
    base::log::warn(kTarget,
                    "{}@{} declares native platforms in [compat].platforms; installing as a dev "
                    "copy instead of a link so an in-place native rebuild isn't blocked by a "
                    "running Houdini session",
                    slug, version);
    mode = InstallMode::DevCopy;
  }
  const std::string_view prefix = mode == InstallMode::Registry  ? ""
                                  : mode == InstallMode::DevCopy ? "dev "
                                                                 : "dev-link ";
  base::log::info(kTarget, "Installing {}{}@{} from {}", prefix, slug, version, shown(source));
  const fs::path container =
      store.packages_dir() / std::string(kDevFolder) / fmt::format("{}@{}", slug, version);

  switch (mode) {
  case InstallMode::Registry:
    return install_registry_copy(store, source, std::move(*manifest), slug);
  case InstallMode::DevCopy: return install_dev_copy(source, std::move(*manifest), slug, container);
  case InstallMode::DevLink: return install_dev_link(source, std::move(*manifest), slug, container);
  }
  base::panic("unknown install mode");
}

} // namespace zel::core
