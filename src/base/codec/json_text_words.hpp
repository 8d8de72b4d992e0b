// Words and character classes shared by the two halves of the pull reader.
#pragma once

#include <string_view>

namespace base::codec::json_text {

inline constexpr std::string_view kEofValue = "EOF while parsing a value";
inline constexpr std::string_view kEofString = "EOF while parsing a string";
inline constexpr std::string_view kEofList = "EOF while parsing a list";
inline constexpr std::string_view kEofObject = "EOF while parsing an object";

inline bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

} // namespace base::codec::json_text
