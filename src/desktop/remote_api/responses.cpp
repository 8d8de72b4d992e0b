#include "desktop/remote_api/responses.hpp"

#include <nlohmann/json.hpp>

#include "base/codec/json.hpp"
#include "base/codec/value.hpp"
#include "base/log/log.hpp"
#include "desktop/context/identity.hpp"

namespace desktop::remote_api {
namespace {

constexpr std::string_view kTarget = "brackenfold_desktop_lib::remote_api::server";

} // namespace

Answer json_answer(const nlohmann::json& value) {
  // nlohmann's objects are byte-ordered maps, so the members come out sorted.
  return Answer{200, std::string(kJsonType), base::codec::write_compact(value)};
}

Answer reject_remote_request(unsigned status, std::string_view text) {
  base::log::warn(kTarget, "Remote API: rejected request ({})", text);
  Answer answer = json_answer({{"error", {{"message", text}}}});
  answer.status = status;
  return answer;
}

unsigned app_error_status(const AppError& error) {
  if (error.status && *error.status >= 100 && *error.status <= 999)
    return *error.status;
  switch (error.code) {
  case ErrorCode::Unauthorized: return 401;
  case ErrorCode::ValidationError: return 400;
  case ErrorCode::RateLimited: return 429;
  case ErrorCode::PayloadTooLarge: return 413;
  default: return 500;
  }
}

Answer app_error_into_response(const AppError& error) {
  Answer answer = json_answer({{"error", base::codec::to_value(error)}});
  answer.status = app_error_status(error);
  return answer;
}

Answer handle_health() {
  return json_answer(
      {{"ok", true}, {"service", "brackenfold-desktop"}, {"version", context::kVersion}});
}

} // namespace desktop::remote_api
