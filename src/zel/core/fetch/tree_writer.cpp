#include "zel/core/fetch/tree_writer.hpp"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zel::core {

using package::IoError;

TreeWriter::TreeWriter(std::filesystem::path destination) : destination_(destination.native()) {
  folders_.insert("");
}

std::expected<void, IoError> TreeWriter::ensure_folder(const std::string& relative) {
  if (folders_.contains(relative))
    return {};
  // Refused up front: the system would refuse it anyway, and walking the levels of a huge
  // path would cost time in proportion to its square.
  if (destination_.size() + 1 + relative.size() >= PATH_MAX)
    return std::unexpected(IoError::from_errno(ENAMETOOLONG));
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
    std::string full = destination_ + "/" + level;
    if (::mkdir(full.c_str(), 0777) != 0) {
      if (errno != EEXIST)
        return std::unexpected(IoError::from_errno(errno));
      struct stat st;
      if (::lstat(full.c_str(), &st) != 0)
        return std::unexpected(IoError::from_errno(errno));
      // A link in the way is never followed, whatever it points at.
      if (S_ISLNK(st.st_mode))
        return std::unexpected(IoError::from_errno(ELOOP));
      if (!S_ISDIR(st.st_mode))
        return std::unexpected(IoError::from_errno(ENOTDIR));
    }
    folders_.insert(std::move(level));
  }
  return {};
}

namespace {

std::string join(std::span<const std::string_view> parts, std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0)
      out.push_back('/');
    out.append(parts[i]);
  }
  return out;
}

} // namespace

std::expected<void, IoError> TreeWriter::create_folder(std::span<const std::string_view> parts) {
  return ensure_folder(join(parts, parts.size()));
}

std::expected<int, IoError> TreeWriter::create_file(std::span<const std::string_view> parts) {
  std::string full = destination_;
  if (!parts.empty()) {
    if (auto parent = ensure_folder(join(parts, parts.size() - 1)); !parent)
      return std::unexpected(parent.error());
    full += "/" + join(parts, parts.size());
  }
  for (;;) {
    int fd = ::open(full.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0)
      return fd;
    if (errno != EINTR)
      return std::unexpected(IoError::from_errno(errno));
  }
}

std::expected<void, IoError> TreeWriter::place_file(std::span<const std::string_view> parts,
                                                    const std::string& finished) {
  std::string full = destination_;
  if (!parts.empty()) {
    if (auto parent = ensure_folder(join(parts, parts.size() - 1)); !parent)
      return std::unexpected(parent.error());
    full += "/" + join(parts, parts.size());
  }
  if (::rename(finished.c_str(), full.c_str()) != 0)
    return std::unexpected(IoError::from_errno(errno));
  return {};
}

std::expected<void, IoError> write_all(int fd, std::span<const std::uint8_t> data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR)
        continue;
      return std::unexpected(IoError::from_errno(errno));
    }
    if (n == 0)
      return std::unexpected(IoError::other("failed to write whole buffer"));
    data = data.subspan(static_cast<std::size_t>(n));
  }
  return {};
}

} // namespace zel::core
