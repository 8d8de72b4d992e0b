#include "webview/plugins/deep_link/deep_link_config.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace webview {
namespace {

char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool scheme_char(char c, bool first) {
  const bool alpha = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  if (first)
    return alpha;
  return alpha || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

} // namespace

std::expected<DeepLinkConfig, BadDeepLinkSettings> parse_deep_link_config(std::string_view json) {
  DeepLinkConfig config;
  if (json.empty())
    return config;
  const auto value = nlohmann::json::parse(json, nullptr, false);
  if (value.is_discarded() || !value.is_object())
    return std::unexpected(BadDeepLinkSettings{"the deep-link settings are not a JSON object"});
  const auto desktop = value.find("desktop");
  if (desktop == value.end() || desktop->is_null())
    return config;
  const auto schemes = desktop->is_object() ? desktop->find("schemes") : desktop->end();
  if (!desktop->is_object() || schemes == desktop->end())
    return std::unexpected(BadDeepLinkSettings{"the deep-link settings name no desktop schemes"});
  auto add = [&](const nlohmann::json& item) -> bool {
    if (!item.is_string())
      return false;
    const std::string scheme = item.get<std::string>();
    const auto valid = url_scheme(scheme + ":");
    if (!valid)
      return false;
    config.schemes.push_back(*valid);
    return true;
  };
  bool ok = true;
  if (schemes->is_array()) {
    for (const auto& item : *schemes)
      ok = ok && add(item);
  } else {
    ok = add(*schemes);
  }
  if (!ok)
    return std::unexpected(BadDeepLinkSettings{"a deep-link scheme is not a valid URL scheme"});
  return config;
}

std::optional<std::string> url_scheme(std::string_view url) {
  const auto colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0)
    return std::nullopt;
  std::string scheme;
  for (std::size_t i = 0; i < colon; ++i) {
    if (!scheme_char(url[i], i == 0))
      return std::nullopt;
    scheme.push_back(lower(url[i]));
  }
  return scheme;
}

bool is_deep_link(std::string_view url, const std::vector<std::string>& schemes) {
  const auto scheme = url_scheme(url);
  return scheme && std::find(schemes.begin(), schemes.end(), *scheme) != schemes.end();
}

std::optional<std::string> deep_link_argument(const std::vector<std::string>& argv,
                                              const std::vector<std::string>& schemes) {
  if (argv.size() != 2 || !is_deep_link(argv[1], schemes))
    return std::nullopt;
  return argv[1];
}

} // namespace webview
