// Shell-style glob patterns over window and web view labels (and page URLs): `*` matches any
// run without "/", `**` any run at all, `?` one character, `[...]` / `[!...]` a character set.
// Patterns are compiled once, when the allow-list is built, never per call.
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace webview::acl {

class LabelPattern {
public:
  // Fails with a description when a bracket set is not closed or is empty.
  static std::expected<LabelPattern, std::string> compile(std::string_view pattern);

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
