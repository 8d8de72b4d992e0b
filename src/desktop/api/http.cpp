#include "desktop/api/http.hpp"

#include "base/text/charset.hpp"

#include <fmt/format.h>

namespace desktop::api {
namespace {

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view trim_blanks(std::string_view text) {
  while (!text.empty() && is_blank(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back()))
    text.remove_suffix(1);
  return text;
}

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    if (x >= 'A' && x <= 'Z')
      x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z')
      y = static_cast<char>(y - 'A' + 'a');
    if (x != y)
      return false;
  }
  return true;
}

} // namespace

std::expected<HttpAnswer, base::http::HttpError> send_request(const base::http::Client& client,
                                                              const base::http::Request& request) {
  auto response = client.send(request);
  if (response)
    return HttpAnswer{response->status, std::move(response->headers), std::move(response->body)};
  const int status = base::http::response_status_of(response.error());
  if (status == 0)
    return std::unexpected(std::move(response.error()));
  return HttpAnswer{status, {}, std::unexpected(response.error().message())};
}

std::string content_type_charset(std::string_view content_type) {
  std::size_t semicolon = content_type.find(';');
  while (semicolon != std::string_view::npos) {
    std::string_view rest = content_type.substr(semicolon + 1);
    const std::size_t next = rest.find(';');
    std::string_view parameter = trim_blanks(rest.substr(0, next));
    semicolon = next == std::string_view::npos ? next : semicolon + 1 + next;
    const std::size_t equals = parameter.find('=');
    if (equals == std::string_view::npos)
      continue;
    if (!equals_ignoring_case(trim_blanks(parameter.substr(0, equals)), "charset"))
      continue;
    std::string_view value = trim_blanks(parameter.substr(equals + 1));
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
      value = value.substr(1, value.size() - 2);
    return std::string(value);
  }
  return {};
}

std::expected<std::string, std::string> answer_text(const HttpAnswer& answer) {
  if (!answer.body)
    return std::unexpected(answer.body.error());
  const auto content_type = base::http::find_header(answer.headers, "content-type");
  const std::string charset = content_type ? content_type_charset(*content_type) : std::string();
  return base::text::decode_to_utf8(*answer.body, charset);
}

std::string status_with_reason(int status) {
  const std::string_view reason = base::http::reason_phrase(status);
  return fmt::format("{} {}", status, reason.empty() ? "<unknown status code>" : reason);
}

std::string response_error_text(const HttpAnswer& answer) {
  auto text = answer_text(answer);
  if (text)
    return std::move(*text);
  return fmt::format("(could not read response body: {}, status was {})", text.error(),
                     status_with_reason(answer.status));
}

base::http::Client build_http_client() {
  base::http::ClientOptions options;
  options.connect_timeout = std::chrono::seconds(30);
  options.timeout = std::chrono::seconds(60);
  options.user_agent.clear();
  return base::http::Client(std::move(options));
}

} // namespace desktop::api
