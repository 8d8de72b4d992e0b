#include "desktop/api/retry_sender.hpp"

#include "base/log/log.hpp"
#include "desktop/api/error_mapping.hpp"

#include <fmt/format.h>

namespace desktop::api {
namespace {

constexpr std::string_view kTarget = "brackenfold_desktop_lib::api";

bool is_transient_status(int status) {
  return status == 429 || status == 502 || status == 503 || status == 504;
}

base::http::Request build_request(const ApiClient& api, std::string_view method,
                                  std::string_view path, std::optional<std::string_view> token,
                                  std::optional<std::string_view> body) {
  base::http::Request request;
  request.method = std::string(method);
  request.url = api.url(path);
  if (token)
    request.headers.emplace_back("authorization", fmt::format("Bearer {}", *token), true);
  if (body) {
    request.headers.emplace_back("content-type", "application/json");
    request.body = std::string(*body);
  }
  return request;
}

} // namespace

std::expected<api::HttpAnswer, SendError> send_with_retry(const ApiClient& api, Method method,
                                                          std::string_view path,
                                                          std::optional<std::string_view> token,
                                                          std::optional<std::string_view> body) {
  const std::string_view name = method_name(method);
  std::string last_failure;
  // 0 while the last attempt brought no answer, as the final error reports it.
  std::uint16_t last_status = 0;
  for (int attempt = 0; attempt < kSendAttempts; ++attempt) {
    if (attempt >= 1) {
      base::log::warn(kTarget, "Retrying {} {} (attempt {}/{})", name, path, attempt + 1,
                      kSendAttempts);
      api.sleeper().sleep_for(std::chrono::milliseconds(500) * (1 << (attempt - 1)));
    }
    auto answer = api::send_request(api.http(), build_request(api, name, path, token, body));
    if (!answer) {
      const std::string description = answer.error().message();
      if (!base::http::request_unanswered(answer.error())) {
        base::log::warn(kTarget, "{} {} network error: {}", name, path, description);
        return std::unexpected(SendNetwork{description});
      }
      base::log::warn(kTarget, "{} {} network error (transient): {}", name, path, description);
      last_failure = description;
      last_status = 0;
      continue;
    }
    const int status = answer->status;
    if (status == 401) {
      const std::string text = api::response_error_text(*answer);
      if (auto linked = api_error_from_envelope(text, 401))
        return std::unexpected(SendApp{std::move(*linked)});
      return std::unexpected(SendUnauthorized{});
    }
    if (answer->success())
      return std::move(*answer);
    if (is_transient_status(status)) {
      const auto delay = parse_retry_after(answer->headers, attempt);
      std::string text = api::response_error_text(*answer);
      base::log::warn(kTarget, "{} {} -> {} (transient): {}", name, path, status, text);
      last_failure = std::move(text);
      last_status = static_cast<std::uint16_t>(status);
      if (attempt + 1 < kSendAttempts)
        api.sleeper().sleep_for(delay);
      continue;
    }
    std::string text = api::response_error_text(*answer);
    if (status == 403) {
      base::log::info(kTarget, "{} {} -> 403: {}", name, path, text);
    } else {
      base::log::warn(kTarget, "{} {} -> {}: {}", name, path, status, text);
    }
    return std::unexpected(SendStatus{static_cast<std::uint16_t>(status), std::move(text)});
  }
  // The HTTP client's words for a service out of reach ("Couldn't connect to server") are in the
  // log with each attempt; the user is told what they mean.
  if (last_status == 0)
    last_failure = std::string(kServiceUnreachable);
  return std::unexpected(SendStatus{last_status, std::move(last_failure)});
}

} // namespace desktop::api
