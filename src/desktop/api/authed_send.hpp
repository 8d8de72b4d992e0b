// Authenticated calls to the cloud service on behalf of the signed-in user: the stored access
// token, the retrying sender, one renewal of the tokens after a 401, and every failure as the
// AppError a command returns. The answer comes back with its body unread by this layer.
#pragma once

#include "base/codec/json.hpp"
#include "desktop/api/api_client.hpp"
#include "desktop/api/types/app_error.hpp"
#include "desktop/utils/http.hpp"

#include <expected>
#include <optional>
#include <string_view>

namespace desktop::api {

// Without a body (every GET and DELETE).
std::expected<utils::HttpAnswer, AppError> send_authed(const ApiClient& api, Method method,
                                                       std::string_view path);

// With `json` (compact JSON text) as the body.
std::expected<utils::HttpAnswer, AppError>
send_authed_text(const ApiClient& api, Method method, std::string_view path, std::string_view json);

// With `body` written as compact JSON: a described request record or a JSON value.
template <class T>
std::expected<utils::HttpAnswer, AppError> send_authed_json(const ApiClient& api, Method method,
                                                            std::string_view path, const T& body) {
  return send_authed_text(api, method, path, base::codec::write_compact(body));
}

// DELETE of `path`; the answer's body is not read.
std::expected<void, AppError> api_delete(const ApiClient& api, std::string_view path);

} // namespace desktop::api
