#include "webview/plugins/opener/url_scope.hpp"

#include <nlohmann/json.hpp>

namespace webview {
namespace {

bool char_matches(char pattern, char text) {
  if (pattern == '/')
    return text == '/' || text == '\\';
  return pattern == text;
}

} // namespace

bool url_pattern_matches(std::string_view pattern, std::string_view url) {
  // Greedy matching with one back-track point: the last "*" seen.
  std::size_t p = 0, t = 0;
  std::size_t star = std::string_view::npos, resume = 0;
  while (t < url.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = t;
    } else if (p < pattern.size() && char_matches(pattern[p], url[t])) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*')
    ++p;
  return p == pattern.size();
}

UrlScope UrlScope::from_scope_values(const std::vector<std::string>& values_json) {
  std::vector<std::string> patterns;
  for (const auto& text : values_json) {
    const auto value = nlohmann::json::parse(text, nullptr, false);
    if (!value.is_object())
      continue;
    const auto url = value.find("url");
    if (url != value.end() && url->is_string())
      patterns.push_back(url->get<std::string>());
  }
  return UrlScope(std::move(patterns));
}

bool UrlScope::admits(std::string_view url) const {
  for (const auto& pattern : patterns_) {
    if (url_pattern_matches(pattern, url))
      return true;
  }
  return false;
}

} // namespace webview
