// Reading the JSON answers of the cloud service: the whole body, decoded into the record the
// caller expects, with a warning and an api_error when it cannot be read or is not that record.
// The typed requests send through the authenticated pipeline and then read.
#pragma once

#include "base/codec/json.hpp"
#include "desktop/api/api_client.hpp"
#include "desktop/api/authed_send.hpp"
#include "desktop/api/http.hpp"
#include "desktop/records/app_error.hpp"

#include <expected>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace desktop::api {

namespace detail {

// The body's text; logs "{} {} body read failed: {}" and fails with "Failed to read
// response: {}" when it could not be received.
std::expected<std::string, AppError> read_body_text(const api::HttpAnswer& answer, Method method,
                                                    std::string_view path);
// Logs "{} {} response parse failed ({} bytes): {}" and gives "Failed to parse response: {}".
AppError parse_failure(Method method, std::string_view path, std::size_t bytes,
                       const base::codec::ReadError& error);

} // namespace detail

// The whole answer as one T. A 204 answer reads as T read from `null`, or failing that from
// `{}`: a success for an optional record, a JSON value or a record whose keys are all
// optional, and the usual parse failure for any other.
template <class T>
std::expected<T, AppError> read_json_response(const api::HttpAnswer& answer, Method method,
                                              std::string_view path) {
  auto text = detail::read_body_text(answer, method, path);
  if (!text)
    return std::unexpected(std::move(text.error()));
  if (answer.status == 204 && text->empty()) {
    if (auto none = base::codec::read_json<T>("null"))
      return std::move(*none);
    if (auto empty = base::codec::read_json<T>("{}"))
      return std::move(*empty);
  }
  auto record = base::codec::read_json<T>(*text);
  if (!record)
    return std::unexpected(detail::parse_failure(method, path, text->size(), record.error()));
  return std::move(*record);
}

template <class T> std::expected<T, AppError> api_get(const ApiClient& api, std::string_view path) {
  auto answer = send_authed(api, Method::Get, path);
  if (!answer)
    return std::unexpected(std::move(answer.error()));
  return read_json_response<T>(*answer, Method::Get, path);
}

template <class T, class B>
std::expected<T, AppError> api_send_json(const ApiClient& api, Method method, std::string_view path,
                                         const B& body) {
  auto answer = send_authed_json(api, method, path, body);
  if (!answer)
    return std::unexpected(std::move(answer.error()));
  return read_json_response<T>(*answer, method, path);
}

template <class T, class B>
std::expected<T, AppError> api_post(const ApiClient& api, std::string_view path, const B& body) {
  return api_send_json<T>(api, Method::Post, path, body);
}
template <class T, class B>
std::expected<T, AppError> api_put(const ApiClient& api, std::string_view path, const B& body) {
  return api_send_json<T>(api, Method::Put, path, body);
}
template <class T, class B>
std::expected<T, AppError> api_patch(const ApiClient& api, std::string_view path, const B& body) {
  return api_send_json<T>(api, Method::Patch, path, body);
}

// Any JSON value.
std::expected<nlohmann::json, AppError>
read_json_value_response(const api::HttpAnswer& answer, Method method, std::string_view path);

} // namespace desktop::api
