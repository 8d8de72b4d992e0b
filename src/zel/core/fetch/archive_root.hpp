// How a package archive's entry names map into the extraction folder: the archive root to
// strip (package layout or one common folder), zip safe names, and the traversal check.
// Entry paths are read as the archives' home platform reads them: '/' and '\' both
// separate, and a leading drive ("C:") or network prefix ("\\server\share") is a prefix.
#pragma once

#include "zel/core/error/archive_error.hpp"

#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zel::core {

struct ArchiveRoot {
  // Removed, component-wise, from the front of every entry path.
  std::optional<std::string> prefix;
  // The package-layout JSON entry, left out of the extraction. Set only with `prefix`.
  std::optional<std::string> package_json;

  friend bool operator==(const ArchiveRoot&, const ArchiveRoot&) = default;
};

// One component of an entry path and where it stands in the text.
struct PathComponent {
  enum class Kind { Prefix, Root, CurDir, ParentDir, Normal };
  Kind kind;
  std::string_view text;
  std::size_t end; // offset just past the component in the whole text
};

std::vector<PathComponent> path_components(std::string_view path);

// Pure; `names` in archive order.
ArchiveRoot detect_archive_root(const std::vector<std::string>& names);

// The zip safe name: '/'- and '\'-separated parts, "." dropped, a leading drive or network
// prefix and root dropped, each ".." removing the part before it. Nothing when the name holds
// a NUL or a ".." has nothing left to remove. The parts are joined with '/'.
std::optional<std::string> zip_safe_name(std::string_view stored_name);

// The text after `prefix`'s components when `path` begins with them; `path` whole otherwise.
std::string_view strip_root_prefix(std::string_view path, std::string_view prefix);

// Fails with `PathTraversalDetected` when the path could climb out of its folder.
std::expected<void, ArchiveError> check_path_traversal(std::string_view path);

// The normal components, for joining onto the destination. Nothing when the path is
// absolute or carries a drive or network prefix: it would leave the destination.
std::optional<std::vector<std::string_view>> relative_parts(std::string_view path);

// The parts joined with '/'.
std::string join_parts(std::span<const std::string_view> parts);

} // namespace zel::core
