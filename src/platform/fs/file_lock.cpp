#include "platform/fs/file_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace platform::fs {
namespace {

std::expected<UniqueFd, std::error_code> open_lock_file(const std::filesystem::path& path) {
  UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!fd)
    return std::unexpected(std::error_code(errno, std::generic_category()));
  return fd;
}

} // namespace

std::expected<FileLock, std::error_code> FileLock::acquire(const std::filesystem::path& path) {
  auto fd = open_lock_file(path);
  if (!fd)
    return std::unexpected(fd.error());
  // Each open file description holds its own flock, so threads and processes alike wait.
  while (::flock(fd->get(), LOCK_EX) != 0) {
    if (errno != EINTR)
      return std::unexpected(std::error_code(errno, std::generic_category()));
  }
  return FileLock(std::move(*fd));
}

std::expected<std::optional<UniqueFd>, std::error_code>
try_lock_exclusive(const std::filesystem::path& path) {
  auto fd = open_lock_file(path);
  if (!fd)
    return std::unexpected(fd.error());
  while (::flock(fd->get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR)
      continue;
    if (errno == EWOULDBLOCK)
      return std::optional<UniqueFd>{};
    return std::unexpected(std::error_code(errno, std::generic_category()));
  }
  return std::optional<UniqueFd>{std::move(*fd)};
}

} // namespace platform::fs
