// The one error a read ends with: the message and, when read from text, where it happened.
#pragma once

#include <cstddef>
#include <string>

namespace base::codec {

struct ReadError {
  std::string text;       // the message without position ("missing field `code`")
  std::size_t line = 0;   // from 1; 0 when the error has no position (read from a value)
  std::size_t column = 0; // bytes within the line, from 1 (0 right after a line feed)
  bool has_position = false;

  // The display text: the message, followed by " at line L column C" when positioned.
  std::string message() const;
};

} // namespace base::codec
