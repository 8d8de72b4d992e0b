#include "desktop/api/json_response.hpp"

#include "base/log/log.hpp"

#include <nlohmann/json.hpp>

namespace desktop::api {
namespace {
constexpr std::string_view kTarget = "brackenfold_desktop_lib::api";
}

namespace detail {

std::expected<std::string, AppError> read_body_text(const api::HttpAnswer& answer, Method method,
                                                    std::string_view path) {
  auto text = api::answer_text(answer);
  if (text)
    return std::move(*text);
  base::log::warn(kTarget, "{} {} body read failed: {}", method_name(method), path, text.error());
  return std::unexpected(AppError{ErrorCode::ApiError, "Failed to read response: " + text.error(),
                                  std::nullopt, std::nullopt});
}

AppError parse_failure(Method method, std::string_view path, std::size_t bytes,
                       const base::codec::ReadError& error) {
  const std::string description = error.message();
  base::log::warn(kTarget, "{} {} response parse failed ({} bytes): {}", method_name(method), path,
                  bytes, description);
  return AppError{ErrorCode::ApiError, "Failed to parse response: " + description, std::nullopt,
                  std::nullopt};
}

} // namespace detail

std::expected<nlohmann::json, AppError>
read_json_value_response(const api::HttpAnswer& answer, Method method, std::string_view path) {
  return read_json_response<nlohmann::json>(answer, method, path);
}

} // namespace desktop::api
