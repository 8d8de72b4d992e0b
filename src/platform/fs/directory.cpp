#include "platform/fs/directory.hpp"

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::fs {
namespace {

std::error_code last_directory_error() {
  return {errno, std::generic_category()};
}

} // namespace

std::expected<void, std::error_code> make_dir_checked(const std::filesystem::path& path) {
  if (::mkdir(path.c_str(), 0777) == 0)
    return {};
  if (errno != EEXIST)
    return std::unexpected(last_directory_error());
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0)
    return std::unexpected(last_directory_error());
  if (S_ISLNK(st.st_mode))
    return std::unexpected(std::error_code(ELOOP, std::generic_category()));
  if (!S_ISDIR(st.st_mode))
    return std::unexpected(std::error_code(ENOTDIR, std::generic_category()));
  return {};
}

std::expected<void, std::error_code> make_private_dir(const std::filesystem::path& path) {
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
    return std::unexpected(last_directory_error());
  return {};
}

std::expected<void, std::error_code> rename_over(const std::filesystem::path& from,
                                                 const std::filesystem::path& to) {
  if (::rename(from.c_str(), to.c_str()) != 0)
    return std::unexpected(last_directory_error());
  return {};
}

std::expected<std::filesystem::path, std::error_code>
make_temp_dir(const std::filesystem::path& prefix) {
  std::string pattern = prefix.native() + "XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr)
    return std::unexpected(last_directory_error());
  return std::filesystem::path(std::move(pattern));
}

std::expected<bool, std::error_code> is_dir(const std::filesystem::path& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0)
    return std::unexpected(last_directory_error());
  return S_ISDIR(st.st_mode);
}

std::expected<std::vector<DirEntry>, ListError> list_dir(const std::filesystem::path& dir) {
  DIR* handle = ::opendir(dir.c_str());
  if (handle == nullptr)
    return std::unexpected(ListError{dir, last_directory_error()});
  std::vector<DirEntry> entries;
  for (;;) {
    errno = 0;
    dirent* entry = ::readdir(handle);
    if (entry == nullptr) {
      if (errno != 0) {
        ListError error{dir, last_directory_error()};
        ::closedir(handle);
        return std::unexpected(std::move(error));
      }
      break;
    }
    std::string name = entry->d_name;
    if (name == "." || name == "..")
      continue;
    unsigned char type = entry->d_type;
    if (type == DT_UNKNOWN) {
      struct stat st;
      std::filesystem::path full = dir / name;
      if (::lstat(full.c_str(), &st) != 0) {
        ListError error{std::move(full), last_directory_error()};
        ::closedir(handle);
        return std::unexpected(std::move(error));
      }
      type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISLNK(st.st_mode) ? DT_LNK : DT_REG;
    }
    DirEntry::Kind kind = type == DT_DIR   ? DirEntry::Kind::Directory
                          : type == DT_LNK ? DirEntry::Kind::Link
                                           : DirEntry::Kind::Other;
    entries.push_back({std::move(name), kind});
  }
  ::closedir(handle);
  return entries;
}

bool is_writable_dir(const std::filesystem::path& path) {
  // Permission bits do not bind root and say nothing of a read-only mount: a file made there and
  // removed again is the answer.
  std::string probe = (path / ".write-probe-XXXXXX").string();
  const int fd = ::mkstemp(probe.data());
  if (fd < 0)
    return false;
  ::close(fd);
  ::unlink(probe.c_str());
  return true;
}

} // namespace platform::fs
