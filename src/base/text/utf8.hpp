// UTF-8 checks and the lossy conversion used wherever bytes of unknown form (paths,
// environment values, child output) must become text.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace base::text {

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or values past
// U+10FFFF).
bool is_valid_utf8(std::string_view bytes);

// The bytes with every ill-formed sequence replaced by U+FFFD, one per maximal ill-formed
// subpart, as the Unicode standard recommends.
std::string to_utf8_lossy(std::string_view bytes);

// A path as text, ill-formed parts replaced by U+FFFD.
std::string path_to_utf8_lossy(const std::filesystem::path& path);

} // namespace base::text
