#include "desktop/api/path_segment.hpp"

#include "base/http/url_encode.hpp"

#include <fmt/format.h>

namespace desktop::api {

std::expected<std::string, AppError> path_segment(std::string_view value, std::string_view what) {
  if (value.empty())
    return std::unexpected(
        AppError{ErrorCode::ValidationError, fmt::format("{} must not be empty", what)});
  if (value == "." || value == "..")
    return std::unexpected(
        AppError{ErrorCode::ValidationError, fmt::format("{} cannot be '{}'", what, value)});
  return base::http::percent_encode_component(value);
}

} // namespace desktop::api
