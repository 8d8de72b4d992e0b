// Directory links: what a developer install puts in the package store to point at a working
// folder. On Linux a directory symbolic link (Windows uses an NTFS junction); callers only
// create one, ask whether an entry is one, and remove one without touching its target.
#pragma once

#include <expected>
#include <filesystem>
#include <system_error>

namespace platform::fs {

// A new link at `link` (which must not exist) resolving to the folder `target`, which
// should be a full path.
std::expected<void, std::error_code> create_dir_link(const std::filesystem::path& target,
                                                     const std::filesystem::path& link);

// Whether the entry at `path` itself, not followed, is a directory link. A missing entry is
// an error.
std::expected<bool, std::error_code> is_dir_link(const std::filesystem::path& path);

// Removes the link itself; what it points at is never touched. Anything but a link is
// refused (EINVAL).
std::expected<void, std::error_code> remove_dir_link(const std::filesystem::path& path);

} // namespace platform::fs
