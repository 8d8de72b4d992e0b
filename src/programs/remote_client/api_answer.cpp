#include "programs/remote_client/api_answer.hpp"

#include "base/text/trim.hpp"
#include "programs/remote_client/bounded_json.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cctype>

namespace programs::remote_client {
namespace {

struct ErrorBody {
  std::optional<std::string> code;
  std::optional<std::string> message;
};

// The beginnings of the API's plain-text refusals of a request body.
constexpr std::array<std::string_view, 4> kPlainRefusals = {
    "Expected request with `Content-Type: application/json`",
    "Failed to buffer the request body: ",
    "Failed to parse the request body as JSON",
    "Failed to deserialize the JSON body into the target type: ",
};

// The members of {"error": {...}} when the body is that shape.
std::optional<ErrorBody> error_body(const std::string& body) {
  // Nested past the bound somewhere (in its details, say), its code and message still count.
  const auto parsed = parse_bounded_json(body);
  if (!parsed || !parsed->value.is_object())
    return std::nullopt;
  const nlohmann::json& json = parsed->value;
  const auto error = json.find("error");
  if (error == json.end() || !error->is_object())
    return std::nullopt;
  ErrorBody found;
  if (const auto code = error->find("code"); code != error->end() && code->is_string())
    found.code = code->get<std::string>();
  if (const auto message = error->find("message"); message != error->end() && message->is_string())
    found.message = message->get<std::string>();
  return found;
}

// The media type of a Content-Type header, in lower case, without its parameters.
std::string media_type(std::string_view content_type) {
  std::string type(base::text::trim_whitespace(content_type.substr(0, content_type.find(';'))));
  std::ranges::transform(type, type.begin(), [](unsigned char c) { return std::tolower(c); });
  return type;
}

} // namespace

bool is_brackenfold_answer(int status, std::string_view content_type, const std::string& body) {
  const std::string type = media_type(content_type);
  if (status >= 200 && status < 300)
    return type == "application/json";
  if (type != "application/json" && type != "text/plain" && !type.empty())
    return false;
  // Its 404, 405 and 503 say nothing.
  if (base::text::trim_whitespace(body).empty())
    return true;
  if (type == "text/plain")
    return std::ranges::any_of(kPlainRefusals,
                               [&body](std::string_view start) { return body.starts_with(start); });
  const auto error = error_body(body);
  return error && error->message;
}

std::optional<ClientError> answer_error(int status, const std::string& body) {
  if (status >= 200 && status < 300)
    return std::nullopt;
  const auto error = error_body(body);
  if (status == 401 && error && !error->code)
    return TokenRefused{error->message.value_or(http_status_text(status))};
  ApiError api{.status = status, .body = body};
  if (error) {
    api.code = error->code.value_or("");
    api.text = error->message.value_or(http_status_text(status));
  } else if (!base::text::trim_whitespace(body).empty()) {
    // The API's plain-text refusals of a request body.
    api.text = body;
  } else {
    api.text = http_status_text(status);
  }
  return api;
}

} // namespace programs::remote_client
