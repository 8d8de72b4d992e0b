#include "platform/fs/file_lock.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>

namespace platform::fs {

std::expected<FileLock, std::error_code> FileLock::acquire(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0)
    return std::unexpected(std::error_code(errno, std::generic_category()));
  UniqueFd owned(fd);
  // Each open file description holds its own flock, so threads and processes alike wait.
  while (::flock(owned.get(), LOCK_EX) != 0) {
    if (errno != EINTR)
      return std::unexpected(std::error_code(errno, std::generic_category()));
  }
  return FileLock(std::move(owned));
}

} // namespace platform::fs
