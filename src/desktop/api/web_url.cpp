#include "desktop/api/web_url.hpp"

#include <algorithm>
#include <cctype>

namespace desktop::api {
namespace {

bool starts_with_ascii_ci(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(), [](char lower, char c) {
           return std::tolower(static_cast<unsigned char>(c)) == lower;
         });
}

} // namespace

bool is_web_url(std::string_view url) {
  std::string_view rest;
  if (starts_with_ascii_ci(url, "https://"))
    rest = url.substr(8);
  else if (starts_with_ascii_ci(url, "http://"))
    rest = url.substr(7);
  else
    return false;
  // A host must follow, and no control character, which a browser would drop from the URL.
  const bool has_host =
      !rest.empty() && rest.front() != '/' && rest.front() != '?' && rest.front() != '#';
  return has_host && std::ranges::none_of(url, [](char c) {
           return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
         });
}

std::optional<std::string> web_url_or_none(std::optional<std::string> url) {
  if (url && !is_web_url(*url))
    return std::nullopt;
  return url;
}

} // namespace desktop::api
