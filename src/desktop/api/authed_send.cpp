#include "desktop/api/authed_send.hpp"

#include <nlohmann/json.hpp>

#include "base/log/log.hpp"
#include "desktop/api/credentials_store.hpp"
#include "desktop/api/error_mapping.hpp"
#include "desktop/api/retry_sender.hpp"
#include "desktop/api/token_refresh.hpp"

namespace desktop::api {
namespace {

constexpr std::string_view kTarget = "brackenfold_desktop_lib::api";

std::expected<api::HttpAnswer, AppError> send(const ApiClient& api, Method method,
                                              std::string_view path,
                                              std::optional<std::string_view> body) {
  const std::uint64_t renewals_seen = api.renewal().finished.load();
  auto credentials = require_credentials();
  if (!credentials)
    return std::unexpected(std::move(credentials.error()));
  auto answer = send_with_retry(api, method, path, credentials->access_token, body);
  if (answer)
    return std::move(*answer);
  if (!std::holds_alternative<SendUnauthorized>(answer.error()))
    return std::unexpected(api_error_from_response(answer.error()));

  auto token = renew_after_unauthorized(api, *credentials, renewals_seen);
  if (!token) {
    if (token.error().is<RefreshRejected>())
      return std::unexpected(not_authenticated());
    const std::string text = token.error().message();
    base::log::warn(kTarget, "Token refresh failed transiently, keeping session: {}", text);
    return std::unexpected(
        AppError{ErrorCode::ApiError, "Token refresh failed: " + text, std::nullopt, std::nullopt});
  }
  auto retried = send_with_retry(api, method, path, *token, body);
  if (!retried)
    return std::unexpected(api_error_from_response(retried.error()));
  return std::move(*retried);
}

} // namespace

std::expected<api::HttpAnswer, AppError> send_authed(const ApiClient& api, Method method,
                                                     std::string_view path) {
  return send(api, method, path, std::nullopt);
}

std::expected<api::HttpAnswer, AppError> send_authed_text(const ApiClient& api, Method method,
                                                          std::string_view path,
                                                          std::string_view json) {
  return send(api, method, path, json);
}

std::expected<api::HttpAnswer, AppError> send_authed_json(const ApiClient& api, Method method,
                                                          std::string_view path,
                                                          const nlohmann::ordered_json& body) {
  const std::string text =
      body.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  return send(api, method, path, text);
}

std::expected<void, AppError> api_delete(const ApiClient& api, std::string_view path) {
  auto answer = send_authed(api, Method::Delete, path);
  if (!answer)
    return std::unexpected(std::move(answer.error()));
  return {};
}

} // namespace desktop::api
