#include "desktop/creator/storage_sidefx/rpc.hpp"

#include <fmt/format.h>

#include "base/codec/json.hpp"
#include "base/endpoints/endpoints.hpp"
#include "desktop/api/http.hpp"

namespace desktop::creator::storage_sidefx {
namespace {

AppError failure(ErrorCode code, std::string message) {
  return AppError{code, std::move(message), std::nullopt};
}

// The Content-Type as text; "" when missing or not visible ASCII.
std::string content_type(const api::HttpAnswer& answer) {
  const auto value = base::http::find_header(answer.headers, "content-type");
  if (!value)
    return {};
  for (const char c : *value)
    if (c < 0x20 || c > 0x7e)
      return {};
  return std::string(*value);
}

} // namespace

std::string rpc_payload(std::string_view method, const std::vector<nlohmann::json>& args,
                        const nlohmann::json& kwargs) {
  return nlohmann::json::array({method, args, kwargs}).dump();
}

std::expected<nlohmann::json, AppError>
sidefx_rpc_call(std::optional<std::string> file, const base::http::Client& client,
                std::string_view access_token, std::string_view method,
                const std::vector<nlohmann::json>& args, const nlohmann::json& kwargs) {
  const std::string base_url = base::endpoints::sidefx_base_url();
  base::http::Request request;
  request.method = "POST";
  request.url = fmt::format("{}/api/", base_url);
  request.headers.emplace_back("Authorization", fmt::format("Bearer {}", access_token), true);
  request.headers.emplace_back("Referer", base_url);
  request.form.push_back({"json", rpc_payload(method, args, kwargs)});
  if (file)
    request.form.push_back({"data", std::move(*file), "unnamed.bin", "application/octet-stream"});

  auto answer = api::send_request(client, request);
  if (!answer)
    return std::unexpected(
        failure(ErrorCode::NetworkError,
                fmt::format("SideFX {} failed: {}", method, answer.error().message())));
  if (answer->status == 429)
    return std::unexpected(
        failure(ErrorCode::NetworkError, "SideFX rate limit exceeded, please try again later"));
  if (answer->status == 422)
    return std::unexpected(
        failure(ErrorCode::ValidationError,
                fmt::format("SideFX: {}", api::answer_text(*answer).value_or(""))));
  if (!answer->success())
    return std::unexpected(
        failure(ErrorCode::NetworkError,
                fmt::format("SideFX API error ({}): {}", api::status_with_reason(answer->status),
                            api::response_error_text(*answer))));
  if (content_type(*answer).starts_with("application/octet-stream"))
    return nlohmann::json();
  auto text = api::answer_text(*answer);
  if (!text)
    return std::unexpected(
        failure(ErrorCode::InternalError,
                fmt::format("Failed to parse SideFX {} response: {}", method, text.error())));
  auto parsed = base::codec::read_json<nlohmann::json>(*text);
  if (!parsed)
    return std::unexpected(
        failure(ErrorCode::InternalError, fmt::format("Failed to parse SideFX {} response: {}",
                                                      method, parsed.error().message())));
  return std::move(*parsed);
}

} // namespace desktop::creator::storage_sidefx
