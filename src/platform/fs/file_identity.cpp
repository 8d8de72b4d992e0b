#include "platform/fs/file_identity.hpp"

#include <cerrno>
#include <sys/stat.h>

namespace platform::fs {

std::expected<FileIdentity, std::error_code> file_identity(const std::filesystem::path& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0)
    return std::unexpected(std::error_code(errno, std::generic_category()));
  return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

} // namespace platform::fs
