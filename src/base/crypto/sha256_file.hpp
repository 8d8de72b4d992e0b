// SHA-256 over the bytes of an open file, streamed through a caller's buffer.
#pragma once

#include "base/crypto/sha256.hpp"

#include <expected>
#include <span>
#include <system_error>

namespace base::crypto {

// Feeds what is left of the file behind `fd` to `hash`, a buffer's worth per read.
std::expected<void, std::error_code> sha256_update_from_file(Sha256& hash, int fd,
                                                             std::span<std::uint8_t> buffer);

} // namespace base::crypto
