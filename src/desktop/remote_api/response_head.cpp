#include "desktop/remote_api/response_head.hpp"

#include <iterator>

#include <boost/beast/http/status.hpp>
#include <fmt/format.h>

namespace desktop::remote_api {

std::size_t write_response_head(std::string& out, unsigned version, unsigned status,
                                std::string_view content_type, bool keep_alive,
                                std::size_t body_size) {
  namespace http = boost::beast::http;
  const auto reason = http::obsolete_reason(static_cast<http::status>(status));
  const bool may_carry_body = status >= 200 && status != 204 && status != 304;
  const std::size_t sent = may_carry_body ? body_size : 0;
  out.clear();
  fmt::format_to(std::back_inserter(out), "HTTP/{}.{} {} {}\r\n", version / 10, version % 10,
                 status, std::string_view(reason.data(), reason.size()));
  if (!content_type.empty())
    fmt::format_to(std::back_inserter(out), "Content-Type: {}\r\n", content_type);
  // HTTP/1.1 keeps a connection unless told otherwise, HTTP/1.0 closes it unless told so.
  if (version >= 11 && !keep_alive)
    out += "Connection: close\r\n";
  else if (version < 11 && keep_alive)
    out += "Connection: keep-alive\r\n";
  fmt::format_to(std::back_inserter(out), "Content-Length: {}\r\n\r\n", sent);
  return sent;
}

} // namespace desktop::remote_api
