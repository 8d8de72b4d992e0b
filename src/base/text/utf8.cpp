#include "base/text/utf8.hpp"

#include <cstdint>
#include <cstring>

namespace base::text {
namespace {

// Length of the well-formed sequence at `pos`, or 0 with `bad` set to the length of the
// maximal ill-formed subpart to replace.
std::size_t sequence_length(std::string_view s, std::size_t pos, std::size_t& bad) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(s[i]); };
  const std::uint8_t b0 = byte(pos);
  bad = 1;
  if (b0 < 0x80)
    return 1;
  std::size_t len;
  std::uint8_t lo = 0x80, hi = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3;
    if (b0 == 0xE0)
      lo = 0xA0;
    if (b0 == 0xED)
      hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4;
    if (b0 == 0xF0)
      lo = 0x90;
    if (b0 == 0xF4)
      hi = 0x8F;
  } else {
    return 0;
  }
  for (std::size_t i = 1; i < len; ++i) {
    if (pos + i >= s.size())
      return 0;
    const std::uint8_t b = byte(pos + i);
    const std::uint8_t min = i == 1 ? lo : 0x80;
    const std::uint8_t max = i == 1 ? hi : 0xBF;
    if (b < min || b > max)
      return 0;
    bad = i + 1;
  }
  return len;
}

} // namespace

void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::optional<DecodedChar> decode_utf8_at(std::string_view bytes, std::size_t pos) {
  std::size_t bad = 0;
  const std::size_t length = sequence_length(bytes, pos, bad);
  if (length == 0)
    return std::nullopt;
  static constexpr std::uint8_t kLeadMask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  char32_t value = static_cast<std::uint8_t>(bytes[pos]) & kLeadMask[length];
  for (std::size_t i = 1; i < length; ++i)
    value = (value << 6) | (static_cast<std::uint8_t>(bytes[pos + i]) & 0x3F);
  return DecodedChar{value, length};
}

bool is_valid_utf8(std::string_view bytes) {
  std::size_t bad = 0;
  for (std::size_t pos = 0; pos < bytes.size();) {
    // Runs of ASCII, the bulk of most text, are passed over eight bytes at a time.
    std::uint64_t word;
    if (bytes.size() - pos >= 8 &&
        (std::memcpy(&word, bytes.data() + pos, 8), (word & 0x8080808080808080ull) == 0)) {
      pos += 8;
      continue;
    }
    const std::size_t n = sequence_length(bytes, pos, bad);
    if (n == 0)
      return false;
    pos += n;
  }
  return true;
}

std::string to_utf8_lossy(std::string_view bytes) {
  std::size_t bad = 0;
  std::size_t pos = 0;
  for (std::size_t n; pos < bytes.size() && (n = sequence_length(bytes, pos, bad)) != 0;)
    pos += n;
  if (pos == bytes.size())
    return std::string(bytes);
  // From the first fault on, written in place: each replacement takes at most three bytes
  // for every byte it stands for.
  std::string out;
  out.resize_and_overwrite(pos + 3 * (bytes.size() - pos), [&](char* buffer, std::size_t) {
    std::memcpy(buffer, bytes.data(), pos);
    std::size_t at = pos;
    while (pos < bytes.size()) {
      const std::size_t n = sequence_length(bytes, pos, bad);
      if (n == 0) {
        std::memcpy(buffer + at, "\xEF\xBF\xBD", 3);
        at += 3;
        pos += bad;
      } else {
        std::memcpy(buffer + at, bytes.data() + pos, n);
        at += n;
        pos += n;
      }
    }
    return at;
  });
  return out;
}

std::string path_to_utf8_lossy(const std::filesystem::path& path) {
  return to_utf8_lossy(path.native());
}

} // namespace base::text
