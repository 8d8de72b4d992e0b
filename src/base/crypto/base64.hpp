// Standard Base64 (RFC 4648 alphabet, with padding).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace base::crypto {

std::string base64_encode(std::span<const std::uint8_t> bytes);
inline std::string base64_encode(std::string_view bytes) {
  return base64_encode(
      std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}
// Strict: padded standard alphabet only, no whitespace. Nothing for malformed text.
std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view text);

} // namespace base::crypto
