#include "base/codec/read_error.hpp"

#include <fmt/format.h>

namespace base::codec {

std::string ReadError::message() const {
  if (!has_position)
    return text;
  return fmt::format("{} at line {} column {}", text, line, column);
}

} // namespace base::codec
