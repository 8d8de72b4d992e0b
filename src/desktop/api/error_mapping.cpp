#include "desktop/api/error_mapping.hpp"

#include "base/codec/json.hpp"
#include "base/codec/value.hpp"
#include "base/text/trim.hpp"
#include "desktop/records/api_error_body.hpp"

#include <limits>

namespace desktop::api {
namespace {

constexpr std::string_view kReauthMessage =
    "Your SideFX login needs to be renewed. Re-link your SideFX account to continue.";
constexpr std::string_view kNotLinkedMessage =
    "This needs a linked SideFX account. Link your SideFX account to continue.";
constexpr std::string_view kPayloadTooLargeMessage = "Upload rejected: payload too large";
constexpr std::string_view kRateLimitedMessage = "Too many requests, please try again later";

constexpr std::chrono::milliseconds kMaxAnswerDelay = std::chrono::seconds(60);

std::chrono::milliseconds backoff(int attempt) {
  return std::chrono::milliseconds(500) * (std::int64_t{1} << attempt);
}

// Whole seconds as `retry-after` may give them: visible ASCII or tabs, blanks around, at most
// one leading "+", then digits that fit 64 bits.
std::optional<std::uint64_t> retry_after_seconds(std::string_view value) {
  for (const char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    if (!(byte == '\t' || (byte >= 0x20 && byte <= 0x7E)))
      return std::nullopt;
  }
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
    value.remove_prefix(1);
  while (!value.empty() && (value.back() == ' ' || value.back() == '\t'))
    value.remove_suffix(1);
  if (value.starts_with('+'))
    value.remove_prefix(1);
  if (value.empty())
    return std::nullopt;
  std::uint64_t seconds = 0;
  for (const char c : value) {
    if (c < '0' || c > '9')
      return std::nullopt;
    const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
    if (seconds > (std::numeric_limits<std::uint64_t>::max() - digit) / 10)
      return std::nullopt;
    seconds = seconds * 10 + digit;
  }
  return seconds;
}

AppError api_error(std::string message, std::uint16_t status) {
  return AppError{ErrorCode::ApiError, std::move(message), status, std::nullopt};
}

std::optional<AppError> not_publishable_error(std::string_view body) {
  auto envelope = base::codec::read_json<DetailedEnvelope>(body);
  if (!envelope || envelope->error.code != "PACKAGE_NOT_PUBLISHABLE" || !envelope->error.details)
    return std::nullopt;
  auto details = base::codec::read_value<PackageNotPublishableDetails>(*envelope->error.details);
  if (!details)
    return std::nullopt;
  return AppError{ErrorCode::ApiError, std::move(envelope->error.message), 422,
                  PackageNotPublishable{std::move(details->blockers)}};
}

AppError status_error(const SendStatus& failure) {
  if (auto linked = api_error_from_envelope(failure.body, failure.status))
    return std::move(*linked);
  switch (failure.status) {
  case 413:
    return AppError{ErrorCode::PayloadTooLarge,
                    failure.body.empty() ? std::string(kPayloadTooLargeMessage) : failure.body, 413,
                    PayloadTooLargeDetails{}};
  case 422:
    if (auto blocked = not_publishable_error(failure.body))
      return std::move(*blocked);
    break;
  case 429:
    return AppError{ErrorCode::RateLimited, std::string(kRateLimitedMessage), 429, std::nullopt};
  default: break;
  }
  return api_error(failure.body, failure.status);
}

} // namespace

AppError not_authenticated() {
  return AppError{ErrorCode::Unauthorized, std::string(kNotAuthenticated), 401, std::nullopt};
}

std::chrono::milliseconds parse_retry_after(const base::http::Headers& headers, int attempt) {
  if (const auto value = base::http::find_header(headers, "retry-after")) {
    if (const auto seconds = retry_after_seconds(*value)) {
      if (*seconds >= static_cast<std::uint64_t>(kMaxAnswerDelay.count() / 1000))
        return kMaxAnswerDelay;
      return std::chrono::seconds(*seconds);
    }
  }
  return backoff(attempt);
}

std::optional<AppError> api_error_from_envelope(std::string_view body, std::uint16_t status) {
  auto envelope = base::codec::read_json<Envelope>(body);
  if (!envelope)
    return std::nullopt;
  bool reauth = false;
  std::string_view fallback;
  if (envelope->error.code == "SIDEFX_REAUTH_REQUIRED") {
    reauth = true;
    fallback = kReauthMessage;
  } else if (envelope->error.code == "SIDEFX_NOT_LINKED") {
    fallback = kNotLinkedMessage;
  } else {
    return std::nullopt;
  }
  const auto& message = envelope->error.message;
  std::string text = message && !base::text::trim_whitespace(*message).empty()
                         ? std::move(*message)
                         : std::string(fallback);
  return AppError{ErrorCode::SidefxNotLinked, std::move(text), status, SidefxNotLinked{reauth}};
}

AppError api_error_from_response(const SendError& error) {
  return std::visit(
      [](const auto& failure) -> AppError {
        using F = std::decay_t<decltype(failure)>;
        if constexpr (std::is_same_v<F, SendUnauthorized>) {
          return not_authenticated();
        } else if constexpr (std::is_same_v<F, SendApp>) {
          return failure.error;
        } else if constexpr (std::is_same_v<F, SendNetwork>) {
          return AppError{ErrorCode::NetworkError, failure.message, std::nullopt, std::nullopt};
        } else {
          return status_error(failure);
        }
      },
      error);
}

} // namespace desktop::api
