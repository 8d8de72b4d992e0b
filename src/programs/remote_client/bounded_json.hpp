// JSON from outside (a client's message, a command line's argument) read with its nesting
// bounded: nested values are copied and written by recursion, which a hostile text could drive
// past the end of the stack. The application's API itself takes far fewer levels, and no
// message or argument comes near the bound.
#pragma once

#include <nlohmann/json.hpp>

#include <string_view>

namespace programs::remote_client {

inline constexpr int kMaxJsonNesting = 512;

struct BoundedJson {
  // The text's value, without what was nested past the bound.
  nlohmann::json value;
  // Something was nested past the bound, and left out.
  bool too_deep = false;
};

// Throws nlohmann::json::parse_error for text that is not JSON.
BoundedJson parse_bounded_json(std::string_view text);

} // namespace programs::remote_client
