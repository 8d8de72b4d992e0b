#include "platform/fs/read_whole_file.hpp"

#include "platform/fs/file.hpp"

#include <algorithm>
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

std::string BoundedReadError::message() const {
  switch (kind) {
  case Kind::Io: return code.message();
  case Kind::NotRegular: return "it is not a regular file";
  case Kind::TooLarge: return "it is larger than " + std::to_string(max_bytes) + " bytes";
  }
  return {};
}

std::expected<std::string, BoundedReadError> read_regular_file(const std::filesystem::path& path,
                                                               std::size_t max_bytes) {
  using Kind = BoundedReadError::Kind;
  auto fd = open_read_nonblocking(path);
  if (!fd)
    return std::unexpected(BoundedReadError{Kind::Io, fd.error(), 0});
  auto regular = is_regular_file(fd->get());
  if (!regular)
    return std::unexpected(BoundedReadError{Kind::Io, regular.error(), 0});
  if (!*regular)
    return std::unexpected(BoundedReadError{Kind::NotRegular, {}, 0});
  auto size = file_size(fd->get());
  if (!size)
    return std::unexpected(BoundedReadError{Kind::Io, size.error(), 0});
  if (*size > max_bytes)
    return std::unexpected(BoundedReadError{Kind::TooLarge, {}, max_bytes});
  // One byte past the bound tells a file that grew beyond it from one that ends there.
  std::string bytes(static_cast<std::size_t>(*size) + 1, '\0');
  std::size_t used = 0;
  for (;;) {
    if (used == bytes.size()) {
      if (used > max_bytes)
        return std::unexpected(BoundedReadError{Kind::TooLarge, {}, max_bytes});
      bytes.resize(std::min(max_bytes + 1, bytes.size() * 2));
    }
    auto n = read_some(fd->get(), bytes.data() + used, bytes.size() - used);
    if (!n)
      return std::unexpected(BoundedReadError{Kind::Io, n.error(), 0});
    if (*n == 0)
      break;
    used += *n;
  }
  if (used > max_bytes)
    return std::unexpected(BoundedReadError{Kind::TooLarge, {}, max_bytes});
  bytes.resize(used);
  return bytes;
}

} // namespace platform::fs
