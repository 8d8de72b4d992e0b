#include "programs/remote_client/bounded_json.hpp"

namespace programs::remote_client {

std::expected<BoundedJson, JsonTextError> parse_bounded_json(std::string_view text) {
  BoundedJson parsed;
  // Values past the bound are never built: the parser itself keeps no recursion.
  parsed.value = nlohmann::json::parse(
      text,
      [&parsed](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
        if (depth <= kMaxJsonNesting)
          return true;
        parsed.too_deep = true;
        return false;
      },
      /*allow_exceptions=*/false);
  if (!parsed.value.is_discarded())
    return parsed;
  // The quiet parse says only that the text failed; the library's words come from a second
  // parse that may throw, caught here whatever its kind (an out-of-range number is no
  // parse_error). The callback keeps that parse as shallow as the first.
  try {
    // The library marks parse's result as one to use, which a cast to void does not settle.
    [[maybe_unused]] const auto reparsed =
        nlohmann::json::parse(text, [](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
          return depth <= kMaxJsonNesting;
        });
  } catch (const nlohmann::json::exception& error) {
    return std::unexpected(JsonTextError{error.what()});
  }
  // Discarded although it reads: the whole value was past the bound, which the bound above
  // the top level cannot make happen.
  return std::unexpected(JsonTextError{"the text holds no JSON value"});
}

nlohmann::json parse_answer_json(std::string_view text) {
  auto parsed = parse_bounded_json(text);
  if (!parsed || parsed->too_deep)
    return nlohmann::json(nlohmann::json::value_t::discarded);
  return std::move(parsed->value);
}

} // namespace programs::remote_client
