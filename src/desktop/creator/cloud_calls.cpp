#include "desktop/creator/cloud_calls.hpp"

#include <nlohmann/json.hpp>

#include "base/codec/codec.hpp"
#include "base/http/url_encode.hpp"
#include "base/text/trim.hpp"
#include "desktop/api/json_response.hpp"
#include "zel/package/package_path.hpp"

namespace desktop::creator {

std::string debug_error(const AppError& error) {
  return base::codec::write_compact(error);
}

std::string versions_path(std::string_view package_path) {
  const bool checked = ::zel::package::parse_package_path(std::string(package_path)).has_value();
  return "/v1/creator/packages/" +
         (checked ? std::string(package_path)
                  : base::http::percent_encode_component(package_path)) +
         "/versions";
}

std::expected<void, AppError> read_dropped_answer(const api::HttpAnswer& answer, api::Method method,
                                                  std::string_view path) {
  if (answer.body && base::text::trim_whitespace(*answer.body).empty())
    return {};
  auto value = api::read_json_value_response(answer, method, path);
  if (!value)
    return std::unexpected(std::move(value.error()));
  return {};
}

} // namespace desktop::creator
