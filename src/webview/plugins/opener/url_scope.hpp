// The opener's URL scope: patterns a URL must match whole to be opened. "*" matches any run
// of characters (the empty one, slashes and backslashes included), a "/" of the pattern
// matches "/" or "\", every other character matches itself, letter case counting.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace webview {

bool url_pattern_matches(std::string_view pattern, std::string_view url);

class UrlScope {
public:
  UrlScope() = default;
  explicit UrlScope(std::vector<std::string> patterns) : patterns_(std::move(patterns)) {}

  // The scope of a module from its scope values, each a JSON object {"url": pattern}; values
  // of any other shape are skipped.
  static UrlScope from_scope_values(const std::vector<std::string>& values_json);

  bool admits(std::string_view url) const;
  const std::vector<std::string>& patterns() const { return patterns_; }

private:
  std::vector<std::string> patterns_;
};

} // namespace webview
