#include "platform/fs/temp_file.hpp"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <stdlib.h>
#include <string>

namespace platform::fs {

std::expected<TempFile, std::error_code> create_temp_file(const std::filesystem::path& prefix) {
  std::string pattern = prefix.native() + "XXXXXX";
  // mkstemp retries taken names itself and opens with O_EXCL, mode 0600.
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0)
    return std::unexpected(std::error_code(errno, std::generic_category()));
  return TempFile{std::filesystem::path(std::move(pattern)), UniqueFd(fd)};
}

std::filesystem::path temp_dir() {
  if (const char* dir = std::getenv("TMPDIR"); dir != nullptr && *dir != '\0')
    return dir;
  return "/tmp";
}

} // namespace platform::fs
