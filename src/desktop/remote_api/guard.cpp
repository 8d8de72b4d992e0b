#include "desktop/remote_api/guard.hpp"

#include <array>
#include <cstddef>

#include "base/log/log.hpp"
#include "desktop/remote_api/responses.hpp"

namespace desktop::remote_api {
namespace {

constexpr std::string_view kTarget = "brackenfold_desktop_lib::remote_api::server";
constexpr std::string_view kHealthPath = "/v1/health";
constexpr std::string_view kBearer = "Bearer ";
constexpr std::array<std::string_view, 4> kLoopbackHosts = {"127.0.0.1", "localhost", "[::1]",
                                                            "::1"};

bool loopback_peer(const std::optional<boost::asio::ip::address>& peer) {
  if (!peer)
    return false;
  if (peer->is_v4())
    return peer->to_v4().to_bytes()[0] == 127;
  // An IPv4-mapped address is not ::1, so it does not count.
  return peer->to_v6().is_loopback();
}

bool loopback_host(std::optional<std::string_view> host) {
  if (!host || !is_visible_ascii(*host))
    return false;
  std::string_view name = *host;
  if (const auto colon = name.rfind(':'); colon != std::string_view::npos)
    name = name.substr(0, colon);
  for (std::string_view allowed : kLoopbackHosts) {
    if (name == allowed)
      return true;
  }
  return false;
}

std::optional<std::string_view> presented_token(std::optional<std::string_view> authorization) {
  if (!authorization || !is_visible_ascii(*authorization) || !authorization->starts_with(kBearer))
    return std::nullopt;
  return authorization->substr(kBearer.size());
}

} // namespace

bool is_visible_ascii(std::string_view value) {
  for (const char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte != '\t' && (byte < 0x20 || byte > 0x7E))
      return false;
  }
  return true;
}

bool tokens_match(std::string_view presented, std::string_view stored) {
  // A word-sized accumulator: the lengths' difference can never wrap to zero.
  std::size_t diff = presented.size() ^ stored.size();
  for (std::size_t i = 0; i < stored.size(); ++i) {
    const auto theirs = i < presented.size() ? static_cast<unsigned char>(presented[i]) : 0U;
    diff |= static_cast<unsigned char>(stored[i]) ^ theirs;
  }
  return diff == 0;
}

std::optional<Answer> remote_api_guard(const GuardInput& request, const TokenSource& tokens) {
  if (!loopback_peer(request.peer))
    return reject_remote_request(403, "non-loopback peer");
  if (!loopback_host(request.host))
    return reject_remote_request(403, "non-loopback Host header");
  if (request.has_origin)
    return reject_remote_request(403, "browser Origin not allowed");
  if (request.path == kHealthPath)
    return std::nullopt;

  const auto presented = presented_token(request.authorization);
  auto stored = tokens();
  if (!stored) {
    base::log::error(kTarget, "Remote API: could not read token: {}", stored.error().message);
    return reject_remote_request(500, "token unavailable");
  }
  if (!presented || presented->empty())
    return reject_remote_request(401, kMissingTokenText);
  if (!tokens_match(*presented, *stored))
    return reject_remote_request(401, kRejectedTokenText);
  return std::nullopt;
}

} // namespace desktop::remote_api
