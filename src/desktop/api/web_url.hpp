// URLs that the cloud service gives and the page shows as a picture or opens as a link: only
// http and https ones are handed on, so that a `javascript:` or `data:` value from a profile
// never reaches an `<img src>` or a link.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace desktop::api {

// True for an absolute http or https URL with a host (the scheme in any case).
bool is_web_url(std::string_view url);

// `url` when it is a web URL, otherwise none.
std::optional<std::string> web_url_or_none(std::optional<std::string> url);

} // namespace desktop::api
