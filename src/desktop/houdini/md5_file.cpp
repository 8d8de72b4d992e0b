#include "desktop/houdini/md5_file.hpp"

#include <vector>

#include "base/crypto/sha256.hpp"
#include "platform/fs/file.hpp"

namespace desktop::houdini {

std::expected<std::string, std::error_code> md5_file(const std::filesystem::path& path) {
  auto fd = platform::fs::open_read(path);
  if (!fd)
    return std::unexpected(fd.error());
  base::crypto::Md5 md5;
  std::vector<char> buffer(64 * 1024);
  while (true) {
    auto read = platform::fs::read_some(fd->get(), buffer.data(), buffer.size());
    if (!read)
      return std::unexpected(read.error());
    if (*read == 0)
      break;
    md5.update(buffer.data(), *read);
  }
  return base::crypto::to_hex(md5.finish());
}

} // namespace desktop::houdini
