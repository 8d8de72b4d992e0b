#include "desktop/api/token_exchange_error.hpp"

#include "base/codec/json.hpp"

namespace desktop::api {
namespace {

constexpr std::size_t kShownCharacters = 500;

// The first `count` characters of UTF-8 text (continuation bytes belong to their character).
std::string_view first_characters(std::string_view text, std::size_t count) {
  std::size_t characters = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
      continue;
    if (characters == count)
      return text.substr(0, i);
    ++characters;
  }
  return text;
}

} // namespace

SignInApiErrorBody token_exchange_error_from_body(std::string_view body) {
  if (auto envelope = base::codec::read_json<ApiErrorEnvelope>(body))
    return std::move(envelope->error);
  if (body.empty())
    return {"INTERNAL", "Token exchange failed with an empty response"};
  return {"INTERNAL",
          "Token exchange failed: " + std::string(first_characters(body, kShownCharacters))};
}

} // namespace desktop::api
