#include "platform/fs/entry_info.hpp"

#include <cerrno>
#include <sys/stat.h>

namespace platform::fs {

std::expected<EntryInfo, std::error_code> entry_info(const std::filesystem::path& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0)
    return std::unexpected(std::error_code(errno, std::generic_category()));
  return EntryInfo{static_cast<std::uint64_t>(st.st_size),
                   static_cast<std::int64_t>(st.st_mtim.tv_sec),
                   static_cast<std::uint32_t>(st.st_mtim.tv_nsec)};
}

} // namespace platform::fs
