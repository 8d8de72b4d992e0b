// Shell-style glob patterns over window and web view labels (and page URLs): `*` matches any
// run without "/", `**` any run at all, `?` one character, `[...]` / `[!...]` a character set.
// Patterns are compiled once, when the allow-list is built, never per call.
#pragma once

#include "webview/acl/acl_error.hpp"

#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace webview::acl {

class LabelPattern {
public:
  // Fails when a bracket set is not closed or holds a backward range.
  static std::expected<LabelPattern, PatternError> compile(std::string_view pattern);

  bool matches(std::string_view text) const;
  const std::string& text() const { return text_; }

  struct Token {
    enum class Kind { Literal, AnyChar, Star, DoubleStar, Set } kind = Kind::Literal;
    char literal = 0;
    bool negated = false;
    std::vector<std::pair<char, char>> ranges;
  };

private:
  std::string text_;
  std::vector<Token> tokens_;
};

} // namespace webview::acl
