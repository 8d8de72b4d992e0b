#include "platform/fs/file.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::fs {
namespace {

std::error_code last_file_error() {
  return {errno, std::generic_category()};
}

std::expected<UniqueFd, std::error_code> open_with(const std::filesystem::path& path, int flags,
                                                   unsigned mode = 0) {
  for (;;) {
    int fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
    if (fd >= 0)
      return UniqueFd(fd);
    if (errno != EINTR)
      return std::unexpected(last_file_error());
  }
}

} // namespace

std::expected<UniqueFd, std::error_code> open_read(const std::filesystem::path& path) {
  return open_with(path, O_RDONLY);
}

std::expected<UniqueFd, std::error_code> open_read_nonblocking(const std::filesystem::path& path) {
  return open_with(path, O_RDONLY | O_NONBLOCK);
}

std::expected<UniqueFd, std::error_code> open_write(const std::filesystem::path& path,
                                                    unsigned mode) {
  return open_with(path, O_WRONLY | O_CREAT | O_TRUNC, mode);
}

std::expected<UniqueFd, std::error_code> open_write_no_follow(const std::filesystem::path& path) {
  return open_with(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0666);
}

std::expected<UniqueFd, std::error_code> create_new(const std::filesystem::path& path,
                                                    unsigned mode) {
  return open_with(path, O_WRONLY | O_CREAT | O_EXCL, mode);
}

std::expected<std::size_t, std::error_code> read_some(int fd, void* buffer, std::size_t size) {
  for (;;) {
    ssize_t n = ::read(fd, buffer, size);
    if (n >= 0)
      return static_cast<std::size_t>(n);
    if (errno != EINTR)
      return std::unexpected(last_file_error());
  }
}

std::expected<std::size_t, std::error_code> read_at(int fd, void* buffer, std::size_t size,
                                                    std::uint64_t offset) {
  auto* bytes = static_cast<unsigned char*>(buffer);
  std::size_t done = 0;
  while (done < size) {
    ssize_t n = ::pread(fd, bytes + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR)
        continue;
      return std::unexpected(last_file_error());
    }
    if (n == 0)
      break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

std::expected<std::size_t, std::error_code> write_some(int fd, const void* data, std::size_t size) {
  for (;;) {
    ssize_t n = ::write(fd, data, size);
    if (n >= 0)
      return static_cast<std::size_t>(n);
    if (errno != EINTR)
      return std::unexpected(last_file_error());
  }
}

std::expected<void, std::error_code> write_at(int fd, const void* data, std::size_t size,
                                              std::uint64_t offset) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  std::size_t done = 0;
  while (done < size) {
    ssize_t n = ::pwrite(fd, bytes + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR)
        continue;
      return std::unexpected(last_file_error());
    }
    if (n == 0)
      return std::unexpected(std::make_error_code(std::errc::io_error));
    done += static_cast<std::size_t>(n);
  }
  return {};
}

std::expected<void, std::error_code> write_all(int fd, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  while (size > 0) {
    auto n = write_some(fd, bytes, size);
    if (!n)
      return std::unexpected(n.error());
    if (*n == 0)
      return std::unexpected(std::make_error_code(std::errc::io_error));
    bytes += *n;
    size -= *n;
  }
  return {};
}

std::expected<std::uint64_t, std::error_code> file_size(int fd) {
  struct stat st;
  if (::fstat(fd, &st) != 0)
    return std::unexpected(last_file_error());
  return static_cast<std::uint64_t>(st.st_size);
}

std::expected<bool, std::error_code> is_regular_file(int fd) {
  struct stat st;
  if (::fstat(fd, &st) != 0)
    return std::unexpected(last_file_error());
  return S_ISREG(st.st_mode);
}

std::expected<void, std::error_code> close(UniqueFd fd) {
  if (::close(fd.release()) != 0)
    return std::unexpected(last_file_error());
  return {};
}

std::expected<void, std::error_code> set_mode(int fd, unsigned mode) {
  for (;;) {
    if (::fchmod(fd, static_cast<mode_t>(mode)) == 0)
      return {};
    if (errno != EINTR)
      return std::unexpected(last_file_error());
  }
}

std::expected<void, std::error_code> sync(int fd) {
  if (::fsync(fd) != 0)
    return std::unexpected(last_file_error());
  return {};
}

std::expected<void, std::error_code> remove_file(const std::filesystem::path& path) {
  if (::unlink(path.c_str()) != 0)
    return std::unexpected(last_file_error());
  return {};
}

} // namespace platform::fs
