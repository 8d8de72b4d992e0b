#include "zel/core/fetch/tree_writer.hpp"

#include "platform/fs/directory.hpp"
#include "platform/fs/file.hpp"
#include "zel/core/fetch/archive_root.hpp"

#include <cerrno>
#include <climits>

namespace zel::core {

using base::fs::IoError;

TreeWriter::TreeWriter(std::filesystem::path destination) : destination_(destination.native()) {
  folders_.insert("");
}

std::expected<void, base::fs::IoError> TreeWriter::ensure_folder(const std::string& relative) {
  if (folders_.contains(relative))
    return {};
  // Refused up front: the system would refuse it anyway, and walking the levels of a huge
  // path would cost time in proportion to its square.
  if (destination_.size() + 1 + relative.size() >= PATH_MAX)
    return std::unexpected(base::fs::IoError::from_errno(ENAMETOOLONG));
  // The nearest known ancestor, then each missing level from there down; a loop rather than
  // recursion, since an archive path may hold any number of levels.
  std::vector<std::size_t> ends;
  std::size_t end = relative.size();
  for (;;) {
    ends.push_back(end);
    std::size_t slash = relative.rfind('/', end - 1);
    if (slash == std::string::npos || slash == 0)
      break;
    if (folders_.contains(relative.substr(0, slash)))
      break;
    end = slash;
  }
  for (auto it = ends.rbegin(); it != ends.rend(); ++it) {
    std::string level = relative.substr(0, *it);
    std::string full = destination_;
    full += '/';
    full += level;
    // A link in the way is refused, never followed, whatever it points at.
    if (auto made = platform::fs::make_dir_checked(full); !made)
      return std::unexpected(base::fs::IoError::from_code(made.error()));
    folders_.insert(std::move(level));
  }
  return {};
}

std::expected<void, base::fs::IoError>
TreeWriter::create_folder(std::span<const std::string_view> parts) {
  return ensure_folder(join_parts(parts));
}

std::expected<int, base::fs::IoError>
TreeWriter::create_file(std::span<const std::string_view> parts) {
  std::string full = destination_;
  if (!parts.empty()) {
    if (auto parent = ensure_folder(join_parts(parts.first(parts.size() - 1))); !parent)
      return std::unexpected(parent.error());
    full += '/';
    full += join_parts(parts);
  }
  auto fd = platform::fs::open_write_no_follow(full);
  if (!fd)
    return std::unexpected(base::fs::IoError::from_code(fd.error()));
  return fd->release();
}

std::expected<void, base::fs::IoError>
TreeWriter::place_file(std::span<const std::string_view> parts, const std::string& finished) {
  std::string full = destination_;
  if (!parts.empty()) {
    if (auto parent = ensure_folder(join_parts(parts.first(parts.size() - 1))); !parent)
      return std::unexpected(parent.error());
    full += '/';
    full += join_parts(parts);
  }
  if (auto moved = platform::fs::rename_over(finished, full); !moved)
    return std::unexpected(base::fs::IoError::from_code(moved.error()));
  return {};
}

std::expected<void, base::fs::IoError> write_all(int fd, std::span<const std::uint8_t> data) {
  while (!data.empty()) {
    auto n = platform::fs::write_some(fd, data.data(), data.size());
    if (!n)
      return std::unexpected(base::fs::IoError::from_code(n.error()));
    if (*n == 0)
      return std::unexpected(base::fs::IoError::other("failed to write whole buffer"));
    data = data.subspan(*n);
  }
  return {};
}

} // namespace zel::core
