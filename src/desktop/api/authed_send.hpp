// Authenticated calls to the cloud service on behalf of the signed-in user: the stored access
// token, the retrying sender, one renewal of the tokens after a 401, and every failure as the
// AppError a command returns. The answer comes back with its body unread by this layer.
#pragma once

#include "base/codec/json.hpp"
#include "desktop/api/api_client.hpp"
#include "desktop/api/http.hpp"
#include "desktop/records/app_error.hpp"

#include <expected>
#include <optional>
#include <string_view>
#include <type_traits>

#include <nlohmann/json_fwd.hpp>

namespace desktop::api {

// Without a body (every GET and DELETE).
std::expected<api::HttpAnswer, AppError> send_authed(const ApiClient& api, Method method,
                                                     std::string_view path);

// With `json` (compact JSON text) as the body.
std::expected<api::HttpAnswer, AppError>
send_authed_text(const ApiClient& api, Method method, std::string_view path, std::string_view json);

// With a JSON value the caller built as the body, sent as built: its members in the order the
// caller put them in. Text that is not UTF-8 goes out with replacement characters.
std::expected<api::HttpAnswer, AppError> send_authed_json(const ApiClient& api, Method method,
                                                          std::string_view path,
                                                          const nlohmann::ordered_json& body);

// With `body` written as compact JSON: a described request record, keys in declared order.
template <class T>
std::expected<api::HttpAnswer, AppError> send_authed_json(const ApiClient& api, Method method,
                                                          std::string_view path, const T& body) {
  static_assert(!std::is_same_v<T, nlohmann::json>,
                "a free body is built as nlohmann::ordered_json, which keeps the caller's order");
  return send_authed_text(api, method, path, base::codec::write_compact(body));
}

// DELETE of `path`; the answer's body is not read.
std::expected<void, AppError> api_delete(const ApiClient& api, std::string_view path);

} // namespace desktop::api
