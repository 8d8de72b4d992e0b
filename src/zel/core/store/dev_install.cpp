#include "zel/core/store/dev_install.hpp"

#include "base/crypto/sha256.hpp"
#include "base/log/log.hpp"
#include "base/text/utf8.hpp"
#include "platform/fs/dir_link.hpp"
#include "platform/fs/entry_info.hpp"
#include "platform/fs/exchange.hpp"
#include "platform/fs/rename_no_replace.hpp"
#include "zel/core/store/staging_path.hpp"
#include "zel/core/store/storage.hpp"
#include "zel/package/stage.hpp"

#include <algorithm>
#include <fmt/format.h>
#include <optional>
#include <vector>

namespace zel::core {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTarget = "zel_core::storage::dev_install";

StorageError io_op(std::string op, fs::path path, std::error_code code) {
  return StorageError::from_io(
      base::fs::IoOp{std::move(op), std::move(path), base::fs::IoError::from_code(code)});
}

StorageError io_op_other(std::string op, fs::path path, std::string text) {
  return StorageError::from_io(
      base::fs::IoOp{std::move(op), std::move(path), base::fs::IoError::other(std::move(text))});
}

std::string shown(const fs::path& path) {
  return base::text::path_to_utf8_lossy(path);
}

// The entry's path below `root`, or none when the walk yielded a path outside it.
std::optional<fs::path> relative_below(const fs::path& root, const fs::path& entry) {
  auto root_it = root.begin();
  auto entry_it = entry.begin();
  for (; root_it != root.end(); ++root_it, ++entry_it) {
    if (entry_it == entry.end() || *entry_it != *root_it)
      return std::nullopt;
  }
  fs::path rest;
  for (; entry_it != entry.end(); ++entry_it)
    rest /= *entry_it;
  return rest;
}

bool is_permission_denied(std::error_code code) {
  return code == std::errc::permission_denied || code == std::errc::operation_not_permitted;
}

bool exchange_unsupported(std::error_code code) {
  return code == std::errc::invalid_argument || code == std::errc::not_supported ||
         code == std::errc::function_not_supported || code == std::errc::operation_not_supported;
}

// Deletes a folder so that its name never shows a half-deleted tree: it is first renamed to
// a staging name beside it, and renamed back when the deletion fails.
std::error_code remove_folder_whole(const fs::path& folder) {
  const fs::path doomed = store_staging_path(folder.parent_path());
  std::error_code ec;
  if (platform::rename_no_replace(folder, doomed)) {
    // Cannot move it aside (for example a read-only parent): delete in place.
    fs::remove_all(folder, ec);
    return ec;
  }
  fs::remove_all(doomed, ec);
  if (ec) {
    // What could not be deleted goes back under its name, so the failure changes nothing
    // the store lists.
    if (platform::rename_no_replace(doomed, folder))
      base::log::warn(kTarget, "Could not restore {} after a failed removal; its rest is at {}",
                      shown(folder), shown(doomed));
  }
  return ec;
}

// The entry's own status (a link not followed); none when nothing is there. `op` names a
// failure to read it.
std::expected<std::optional<fs::file_status>, StorageError> own_status(const fs::path& path,
                                                                       std::string_view op) {
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(path, ec);
  if (status.type() == fs::file_type::not_found)
    return std::nullopt;
  if (ec)
    return std::unexpected(io_op(std::string(op), path, ec));
  return status;
}

void warn_replacing(const fs::file_status& status, const fs::path& target, std::string_view name,
                    std::string_view version) {
  if (fs::is_symlink(status))
    base::log::warn(kTarget, "replacing existing link install for {}@{} at {}", name, version,
                    shown(target));
  else
    base::log::warn(kTarget, "package {}@{} already exists, removing old version", name, version);
}

} // namespace

std::expected<void, StorageError> copy_package_tree(const fs::path& source,
                                                    const fs::path& target) {
  std::error_code ec;
  fs::create_directories(target, ec);
  if (ec)
    return std::unexpected(io_op("create install target", target, ec));

  fs::recursive_directory_iterator it(source, fs::directory_options::none, ec);
  if (ec)
    return std::unexpected(io_op("walk source directory at", source, ec));
  // The folder being read when the walk fails: the one just entered, or the one whose next
  // entry could not be read.
  fs::path walking = source;
  for (; it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (ec)
      break;
    const fs::directory_entry& entry = *it;
    auto relative = relative_below(source, entry.path());
    if (!relative)
      return std::unexpected(
          io_op_other("strip workspace prefix from", entry.path(), "path outside workspace"));
    const fs::path destination = target / *relative;
    const fs::file_status status = entry.symlink_status(ec);
    if (ec)
      return std::unexpected(io_op("walk source directory at", entry.path(), ec));
    walking = fs::is_directory(status) ? entry.path() : entry.path().parent_path();
    if (fs::is_directory(status)) {
      fs::create_directories(destination, ec);
      if (ec)
        return std::unexpected(io_op("create subdirectory", destination, ec));
      continue;
    }
    const fs::path parent = destination.parent_path();
    fs::create_directories(parent, ec);
    if (ec)
      return std::unexpected(io_op("create file parent", parent, ec));
    fs::copy_file(entry.path(), destination, fs::copy_options::overwrite_existing, ec);
    if (ec)
      return std::unexpected(io_op("copy file to", destination, ec));
  }
  if (ec)
    return std::unexpected(io_op("walk source directory at", walking, ec));
  return {};
}

std::expected<std::string, std::error_code> fingerprint_dev_source(const fs::path& source) {
  std::vector<fs::path> files;
  std::error_code ec;
  fs::recursive_directory_iterator it(source, fs::directory_options::none, ec);
  if (ec)
    return std::unexpected(ec);
  for (; it != fs::recursive_directory_iterator(); it.increment(ec)) {
    const fs::file_status status = it->symlink_status(ec);
    if (ec)
      return std::unexpected(ec);
    if (fs::is_regular_file(status))
      files.push_back(it->path());
  }
  if (ec)
    return std::unexpected(ec);
  // Path comparison is component by component, each component as bytes.
  std::sort(files.begin(), files.end());

  base::crypto::Sha256 hash;
  for (const fs::path& file : files) {
    auto info = platform::fs::entry_info(file);
    if (!info)
      return std::unexpected(info.error());
    auto relative = relative_below(source, file);
    hash.update(package::path_to_slash_string(relative ? *relative : file));
    const unsigned char zero = 0;
    hash.update(&zero, 1);
    unsigned char bytes[12];
    auto put = [&](std::uint64_t value, int count, int at) {
      for (int i = 0; i < count; ++i)
        bytes[at + i] = static_cast<unsigned char>(value >> (8 * i));
    };
    put(info->size, 8, 0);
    hash.update(bytes, 8);
    if (info->modified_seconds >= 0) {
      put(static_cast<std::uint64_t>(info->modified_seconds), 8, 0);
      put(info->modified_nanoseconds, 4, 8);
      hash.update(bytes, 12);
    }
  }
  return base::crypto::to_hex(hash.finish());
}

fs::path dev_copy_path(const fs::path& container, std::string_view fingerprint) {
  return container / fingerprint;
}

std::expected<void, StorageError> commit_dev_copy(const fs::path& staging,
                                                  const fs::path& final_copy) {
  std::error_code ec;
  fs::rename(staging, final_copy, ec);
  if (!ec)
    return {};
  if (has_package_manifest(final_copy)) {
    std::error_code ignored;
    fs::remove_all(staging, ignored);
    return {};
  }
  return std::unexpected(io_op("commit dev copy to", final_copy, ec));
}

std::expected<void, StorageError> replace_prior_dev_link(const fs::path& container) {
  auto status = own_status(container, "stat dev container");
  if (!status)
    return std::unexpected(std::move(status.error()));
  if (!*status || !fs::is_symlink(**status))
    return {};
  base::log::warn(kTarget, "replacing prior dev link at {} with a content-addressed copy",
                  shown(container));
  if (auto removed = platform::fs::remove_dir_link(container); !removed)
    return std::unexpected(io_op("remove stale dev link at", container, removed.error()));
  return {};
}

bool has_package_manifest(const fs::path& folder) {
  std::error_code ec;
  return fs::is_regular_file(folder / "zel.toml", ec);
}

std::expected<void, StorageError>
clear_install_target(const fs::path& target, std::string_view name, std::string_view version) {
  auto status = own_status(target, "stat install target");
  if (!status)
    return std::unexpected(std::move(status.error()));
  if (!*status)
    return {};
  warn_replacing(**status, target, name, version);
  return remove_install_entry(target, **status, name, version);
}

std::expected<void, StorageError> remove_install_entry(const fs::path& entry,
                                                       fs::file_status status,
                                                       std::string_view name,
                                                       std::string_view version) {
  remove_exec_modes_sidecar(entry);
  if (fs::is_symlink(status)) {
    if (auto removed = platform::fs::remove_dir_link(entry); !removed)
      return std::unexpected(io_op("remove dev link at", entry, removed.error()));
    return {};
  }
  if (std::error_code ec = remove_folder_whole(entry); ec) {
    if (is_permission_denied(ec))
      return std::unexpected(StorageError::PackageInUse{std::string(name), std::string(version),
                                                        base::fs::IoError::from_code(ec)});
    return std::unexpected(io_op("remove install entry at", entry, ec));
  }
  return {};
}

std::expected<void, StorageError> publish_install_entry(const fs::path& staged,
                                                        const fs::path& target,
                                                        std::string_view name,
                                                        std::string_view version) {
  auto existing = own_status(target, "stat install target");
  if (existing && !*existing) {
    std::error_code moved = platform::rename_no_replace(staged, target);
    if (!moved)
      return {};
    if (moved != std::errc::file_exists)
      return std::unexpected(io_op("commit install to", target, moved));
    // Another install published first; this one replaces it below.
    existing = own_status(target, "stat install target");
    if (existing && !*existing)
      return std::unexpected(io_op("commit install to", target, moved));
  }
  if (!existing)
    return std::unexpected(std::move(existing.error()));
  const fs::file_status status = **existing;
  warn_replacing(status, target, name, version);

  std::error_code swapped = platform::fs::exchange_entries(staged, target);
  if (swapped) {
    if (!exchange_unsupported(swapped))
      return std::unexpected(io_op("commit install to", target, swapped));
    // A file system that cannot swap: the old entry goes first, then the new one moves in.
    if (auto removed = remove_install_entry(target, status, name, version); !removed)
      return removed;
    std::error_code ec;
    fs::rename(staged, target, ec);
    if (ec)
      return std::unexpected(io_op("commit install to", target, ec));
    return {};
  }

  // The old entry now stands at the staging name.
  remove_exec_modes_sidecar(target);
  std::error_code ec;
  const fs::file_status old_status = fs::symlink_status(staged, ec);
  if (auto removed = remove_install_entry(staged, old_status, name, version); !removed)
    base::log::warn(kTarget, "Failed to remove the replaced install of {}@{} at {}: {}", name,
                    version, shown(staged), removed.error().message());
  return {};
}

} // namespace zel::core
