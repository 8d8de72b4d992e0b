#include "programs/remote_client/bounded_json.hpp"

namespace programs::remote_client {

BoundedJson parse_bounded_json(std::string_view text) {
  BoundedJson parsed;
  // Values past the bound are never built: the parser itself keeps no recursion.
  parsed.value = nlohmann::json::parse(
      text, [&parsed](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
        if (depth <= kMaxJsonNesting)
          return true;
        parsed.too_deep = true;
        return false;
      });
  return parsed;
}

} // namespace programs::remote_client
