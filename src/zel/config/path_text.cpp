#include "zel/config/path_text.hpp"

#include <type_traits>

#include "base/text/utf8.hpp"

namespace zel::config {

std::filesystem::path path_from_text(std::string_view text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::optional<std::string> path_text(const std::filesystem::path& path) {
  if constexpr (std::is_same_v<std::filesystem::path::value_type, char>) {
    // Narrow paths are the bytes as stored; only well-formed UTF-8 is text.
    const std::string& bytes = path.native();
    if (!base::text::is_valid_utf8(bytes))
      return std::nullopt;
    return bytes;
  } else {
    // Wide paths: a lone surrogate has no UTF-8 form.
    const auto& wide = path.native();
    for (std::size_t i = 0; i < wide.size(); ++i) {
      const auto unit = static_cast<std::uint32_t>(wide[i]);
      if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < wide.size()) {
        const auto next = static_cast<std::uint32_t>(wide[i + 1]);
        if (next >= 0xDC00 && next <= 0xDFFF) {
          ++i;
          continue;
        }
      }
      if (unit >= 0xD800 && unit <= 0xDFFF)
        return std::nullopt;
    }
    const std::u8string utf8 = path.u8string();
    return std::string(utf8.begin(), utf8.end());
  }
}

} // namespace zel::config
