// The SHA-256 of some bytes as the lower-case hex that lock files and registries carry.
#pragma once

#include "base/crypto/sha256.hpp"

#include <string>
#include <string_view>

namespace fakes {

inline std::string sha256_hex(std::string_view bytes) {
  return base::crypto::to_hex(base::crypto::sha256(bytes));
}

} // namespace fakes
