#include "platform/fs/read_whole_file.hpp"

#include <cerrno>
#include <cstdio>

namespace platform::fs {

std::expected<std::string, std::error_code> read_whole_file(const std::filesystem::path& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr)
    return std::unexpected(std::error_code(errno, std::generic_category()));
  std::string text;
  // One read for a file of the size it has now; a file that grows meanwhile is read on.
  std::error_code size_error;
  const auto size = std::filesystem::file_size(path, size_error);
  if (!size_error)
    text.resize(static_cast<std::size_t>(size) + 1);
  errno = 0;
  std::size_t used = 0;
  for (;;) {
    if (used == text.size())
      text.resize(text.size() + 16384);
    const std::size_t n = std::fread(text.data() + used, 1, text.size() - used, file);
    used += n;
    if (n == 0)
      break;
  }
  text.resize(used);
  const int saved = errno;
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed)
    return std::unexpected(std::error_code(saved ? saved : EIO, std::generic_category()));
  return text;
}

} // namespace platform::fs
