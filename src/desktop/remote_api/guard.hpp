// The gate in front of every route of the remote-control API: only a loopback peer that names a
// loopback host, sends no browser origin and presents the current bearer token gets through.
// The health route needs no token.
#pragma once

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <boost/asio/ip/address.hpp>

#include "desktop/records/app_error.hpp"
#include "desktop/remote_api/answer.hpp"

namespace desktop::remote_api {

// What the guard reads of a request. Header values are none when the header is absent.
struct GuardInput {
  std::optional<boost::asio::ip::address> peer;
  std::optional<std::string_view> host;
  bool has_origin = false;
  std::string_view path; // without its query
  std::optional<std::string_view> authorization;
};

// Where the stored token comes from; asked for every guarded request.
using TokenSource = std::function<std::expected<std::string, AppError>()>;

inline constexpr std::string_view kMissingTokenText =
    "missing bearer token: pass --token / --token-file, or set BRACKENFOLD_REMOTE_TOKEN (copy it "
    "from Settings → General → Remote Control API)";
inline constexpr std::string_view kRejectedTokenText =
    "bearer token rejected: it does not match this app's current Remote Control API token. You "
    "are not signed out — signing in again will not help. If your client cached the token at "
    "startup, restart the client; otherwise take the current token from "
    "~/.brackenfold/remote-api-token or re-copy it from Settings → General → Remote Control API";

// None lets the request through; otherwise the rejection to answer (already logged).
std::optional<Answer> remote_api_guard(const GuardInput& request, const TokenSource& tokens);

// Compares every byte of `stored` whatever `presented` holds, so that the time taken does not
// tell how much of a guess was right.
bool tokens_match(std::string_view presented, std::string_view stored);

// Visible ASCII (0x20 to 0x7E) and tabs only: the header values the guard accepts as text.
bool is_visible_ascii(std::string_view value);

} // namespace desktop::remote_api
