#include "webview/acl/label_pattern.hpp"

#include <optional>

namespace webview::acl {
namespace {

using Token = LabelPattern::Token;

Token token(Token::Kind kind, char literal = 0) {
  Token t;
  t.kind = kind;
  t.literal = literal;
  return t;
}

bool set_matches(const Token& token, char c) {
  bool in = false;
  for (const auto& [lo, hi] : token.ranges) {
    if (c >= lo && c <= hi) {
      in = true;
      break;
    }
  }
  return in != token.negated;
}

// Iterative matcher with one back-tracking point per star kind, like the classic wildcard
// algorithm; `*` may not consume "/", `**` may.
bool match_from(const std::vector<Token>& tokens, std::size_t ti, std::string_view text,
                std::size_t si) {
  while (ti < tokens.size()) {
    const Token& t = tokens[ti];
    switch (t.kind) {
    case Token::Kind::Literal:
      if (si >= text.size() || text[si] != t.literal)
        return false;
      ++ti, ++si;
      break;
    case Token::Kind::AnyChar:
      if (si >= text.size() || text[si] == '/')
        return false;
      ++ti, ++si;
      break;
    case Token::Kind::Set:
      if (si >= text.size() || !set_matches(t, text[si]))
        return false;
      ++ti, ++si;
      break;
    case Token::Kind::Star:
    case Token::Kind::DoubleStar: {
      const bool crosses = t.kind == Token::Kind::DoubleStar;
      for (std::size_t end = si;; ++end) {
        if (match_from(tokens, ti + 1, text, end))
          return true;
        if (end >= text.size() || (!crosses && text[end] == '/'))
          return false;
      }
    }
    }
  }
  return si == text.size();
}

} // namespace

std::expected<LabelPattern, PatternError> LabelPattern::compile(std::string_view pattern) {
  LabelPattern out;
  out.text_ = std::string(pattern);
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (c == '*') {
      if (i + 1 < pattern.size() && pattern[i + 1] == '*') {
        ++i;
        while (i + 1 < pattern.size() && pattern[i + 1] == '*')
          ++i;
        out.tokens_.push_back(token(Token::Kind::DoubleStar));
      } else {
        out.tokens_.push_back(token(Token::Kind::Star));
      }
    } else if (c == '?') {
      out.tokens_.push_back(token(Token::Kind::AnyChar));
    } else if (c == '[') {
      Token set = token(Token::Kind::Set);
      std::size_t j = i + 1;
      if (j < pattern.size() && (pattern[j] == '!' || pattern[j] == '^')) {
        set.negated = true;
        ++j;
      }
      bool closed = false;
      bool first = true;
      while (j < pattern.size()) {
        if (pattern[j] == ']' && !first) {
          closed = true;
          break;
        }
        char lo = pattern[j];
        char hi = lo;
        if (j + 2 < pattern.size() && pattern[j + 1] == '-' && pattern[j + 2] != ']') {
          hi = pattern[j + 2];
          j += 2;
        }
        if (hi < lo)
          return std::unexpected(InvalidRange{out.text_});
        set.ranges.emplace_back(lo, hi);
        first = false;
        ++j;
      }
      if (!closed)
        return std::unexpected(UnclosedSet{out.text_});
      out.tokens_.push_back(std::move(set));
      i = j;
    } else {
      out.tokens_.push_back(token(Token::Kind::Literal, c));
    }
  }
  return out;
}

bool LabelPattern::matches(std::string_view text) const {
  return match_from(tokens_, 0, text, 0);
}

} // namespace webview::acl
