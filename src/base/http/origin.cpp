#include "base/http/origin.hpp"

#include <boost/url/parse.hpp>
#include <boost/url/url_view.hpp>

#include <algorithm>
#include <charconv>

namespace base::http {
namespace {

std::string ascii_lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  return text;
}

} // namespace

std::optional<Origin> origin_of(std::string_view url) {
  auto parsed = boost::urls::parse_absolute_uri(url);
  if (!parsed)
    return std::nullopt;
  const boost::urls::url_view& view = *parsed;
  Origin origin;
  origin.scheme = ascii_lower(std::string(view.scheme()));
  std::uint16_t default_port = 0;
  if (origin.scheme == "http")
    default_port = 80;
  else if (origin.scheme == "https")
    default_port = 443;
  else
    return std::nullopt;
  switch (view.host_type()) {
  case boost::urls::host_type::ipv6: origin.host = view.host_ipv6_address().to_string(); break;
  case boost::urls::host_type::ipv4: origin.host = view.host_ipv4_address().to_string(); break;
  case boost::urls::host_type::name: origin.host = ascii_lower(std::string(view.host())); break;
  default: return std::nullopt;
  }
  if (origin.host.empty())
    return std::nullopt;
  origin.port = default_port;
  if (view.has_port() && !view.port().empty()) {
    const std::string_view text = view.port();
    unsigned value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value > 65535)
      return std::nullopt;
    origin.port = static_cast<std::uint16_t>(value);
  }
  return origin;
}

bool is_loopback_host(std::string_view host) {
  if (ascii_lower(std::string(host)) == "localhost" || host == "::1")
    return true;
  // Dotted IPv4 with a first part of 127.
  if (!host.starts_with("127."))
    return false;
  int parts = 0;
  std::size_t start = 0;
  while (start <= host.size()) {
    std::size_t end = host.find('.', start);
    if (end == std::string_view::npos)
      end = host.size();
    const std::string_view part = host.substr(start, end - start);
    unsigned value = 0;
    auto [stop, error] = std::from_chars(part.data(), part.data() + part.size(), value);
    if (part.empty() || error != std::errc() || stop != part.data() + part.size() || value > 255)
      return false;
    ++parts;
    start = end + 1;
  }
  return parts == 4;
}

} // namespace base::http
