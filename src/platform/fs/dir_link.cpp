#include "platform/fs/dir_link.hpp"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::fs {
namespace {

std::error_code last_link_error() {
  return {errno, std::generic_category()};
}

} // namespace

std::expected<void, std::error_code> create_dir_link(const std::filesystem::path& target,
                                                     const std::filesystem::path& link) {
  if (::symlink(target.c_str(), link.c_str()) != 0)
    return std::unexpected(last_link_error());
  return {};
}

std::expected<bool, std::error_code> is_dir_link(const std::filesystem::path& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0)
    return std::unexpected(last_link_error());
  return S_ISLNK(st.st_mode);
}

std::expected<void, std::error_code> remove_dir_link(const std::filesystem::path& path) {
  auto link = is_dir_link(path);
  if (!link)
    return std::unexpected(link.error());
  if (!*link)
    return std::unexpected(std::make_error_code(std::errc::invalid_argument));
  // unlink() removes the link entry only; it never descends into the folder it names.
  if (::unlink(path.c_str()) != 0)
    return std::unexpected(last_link_error());
  return {};
}

} // namespace platform::fs
