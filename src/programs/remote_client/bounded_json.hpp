// JSON from outside read with its nesting bounded: a client's message, a command line's
// argument, and the answers of whatever holds the API's port. Nested values are copied, compared
// and written by recursion, which a hostile text could drive past the end of the stack. The
// application's API itself takes and gives far fewer levels, and nothing it sends comes near
// the bound.
#pragma once

#include <nlohmann/json.hpp>

#include <expected>
#include <string>
#include <string_view>

namespace programs::remote_client {

inline constexpr int kMaxJsonNesting = 512;

struct BoundedJson {
  // The text's value, without what was nested past the bound.
  nlohmann::json value;
  // Something was nested past the bound, and left out.
  bool too_deep = false;
};

// Text that is not JSON, or holds a number no double can hold ("1e400"); `detail` is the JSON
// library's own account of where and why.
struct JsonTextError {
  std::string detail;
  std::string message() const { return detail; }
};

std::expected<BoundedJson, JsonTextError> parse_bounded_json(std::string_view text);

// An answer of the API read for a look inside it: discarded when it is not JSON or nests past
// the bound, so that the caller falls back to the text as it came.
nlohmann::json parse_answer_json(std::string_view text);

} // namespace programs::remote_client
