// UTF-8 checks and the lossy conversion used wherever bytes of unknown form (paths,
// environment values, child output) must become text.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace base::text {

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or values past
// U+10FFFF).
bool is_valid_utf8(std::string_view bytes);

// The bytes with every ill-formed sequence replaced by U+FFFD, one per maximal ill-formed
// subpart, as the Unicode standard recommends.
std::string to_utf8_lossy(std::string_view bytes);

// The one to four bytes of a code point.
void append_utf8(std::string& out, char32_t code_point);

struct DecodedChar {
  char32_t value;
  std::size_t length; // in bytes
};

// The character whose bytes start at `pos`; none when they are not well-formed UTF-8.
std::optional<DecodedChar> decode_utf8_at(std::string_view bytes, std::size_t pos);

// A path as text, ill-formed parts replaced by U+FFFD.
std::string path_to_utf8_lossy(const std::filesystem::path& path);

} // namespace base::text
