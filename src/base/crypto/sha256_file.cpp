#include "base/crypto/sha256_file.hpp"

#include "platform/fs/file.hpp"

namespace base::crypto {

std::expected<void, std::error_code> sha256_update_from_file(Sha256& hash, int fd,
                                                             std::span<std::uint8_t> buffer) {
  for (;;) {
    auto n = platform::fs::read_some(fd, buffer.data(), buffer.size());
    if (!n)
      return std::unexpected(n.error());
    if (*n == 0)
      return {};
    hash.update(buffer.data(), *n);
  }
}

} // namespace base::crypto
