#include "programs/remote_client/api_answer.hpp"

#include "base/http/http_error.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace programs::remote_client {
namespace {

struct ErrorBody {
  std::optional<std::string> code;
  std::optional<std::string> message;
};

// The members of {"error": {...}} when the body is that shape.
std::optional<ErrorBody> error_body(const std::string& body) {
  const auto json = nlohmann::json::parse(body, nullptr, false);
  if (json.is_discarded() || !json.is_object())
    return std::nullopt;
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

std::string status_text(int status) {
  const std::string_view reason = base::http::reason_phrase(status);
  return reason.empty() ? fmt::format("HTTP {}", status)
                        : fmt::format("HTTP {} {}", status, reason);
}

} // namespace

std::optional<ClientError> answer_error(int status, const std::string& body) {
  if (status >= 200 && status < 300)
    return std::nullopt;
  const auto error = error_body(body);
  if (status == 401 && error && !error->code)
    return TokenRefused{error->message.value_or(status_text(status))};
  ApiError api{.status = status, .body = body};
  if (error) {
    api.code = error->code.value_or("");
    api.text = error->message.value_or(status_text(status));
  } else if (!body.empty() && body.find_first_not_of(" \t\r\n") != std::string::npos) {
    // The API's plain-text refusals of a request body.
    api.text = body;
  } else {
    api.text = status_text(status);
  }
  return api;
}

} // namespace programs::remote_client
