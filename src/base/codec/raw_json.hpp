// A JSON value kept as its text: read from JSON text it is the sender's own bytes (checked,
// key order and number forms kept), so a payload passed on is neither parsed into a value nor
// written again.
#pragma once

#include <string>

namespace base::codec {

struct RawJson {
  std::string text;
  friend bool operator==(const RawJson&, const RawJson&) = default;
};

} // namespace base::codec
