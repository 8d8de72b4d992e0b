// The deep-link plugin's settings ({"desktop": {"schemes": [...]}}) and the test that decides
// whether a text is a link of one of those schemes.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace webview {

// Settings that are not {"desktop": {"schemes": [...]}} with valid scheme names.
struct BadDeepLinkSettings {
  std::string detail;
  std::string message() const { return detail; }
};

struct DeepLinkConfig {
  std::vector<std::string> schemes;
};

// Reads the settings; no text (the plugin has no entry) gives no schemes.
std::expected<DeepLinkConfig, BadDeepLinkSettings> parse_deep_link_config(std::string_view json);

// The scheme of a URL text: the part before the first ":" when it is a valid scheme name,
// in lower case. None otherwise.
std::optional<std::string> url_scheme(std::string_view url);

// Whether `url` is a URL of one of `schemes` (compared without regard to letter case).
bool is_deep_link(std::string_view url, const std::vector<std::string>& schemes);

// The link carried by a command line: the sole argument after the program path, when it is
// a deep link. None for any other argument list.
std::optional<std::string> deep_link_argument(const std::vector<std::string>& argv,
                                              const std::vector<std::string>& schemes);

} // namespace webview
