#include "zel/core/pack/glob.hpp"

#include <fmt/format.h>

#include <optional>
#include <utility>

namespace zel::core {

namespace {

struct Token {
  enum class Kind {
    Literal,
    AnyOne,
    Star,
    Set,
    RecursivePrefix,     // "**/" at the start: no folder or any folders
    RecursiveSuffix,     // "/**" at the end: below the folder, never the folder itself
    RecursiveZeroOrMore, // "/**/" inside: one separator or any folders between two
    RecursiveAll,        // "**" alone
    Alternatives,
  };
  Kind kind = Kind::Literal;
  std::uint8_t byte = 0;
  bool negated = false;
  std::vector<std::pair<std::uint8_t, std::uint8_t>> ranges{};
  std::vector<std::vector<Token>> alternatives{};
};

using Tokens = std::vector<Token>;

class Parser {
public:
  Parser(std::string_view pattern, GlobOptions options) : text_(pattern), options_(options) {}

  std::expected<Tokens, std::string> parse() {
    Tokens top;
    std::optional<std::vector<Tokens>> group;
    while (pos_ < text_.size()) {
      Tokens& out = group ? group->back() : top;
      const char c = text_[pos_];
      if (c == '\\') {
        if (pos_ + 1 >= text_.size())
          return fail("dangling '\\'");
        out.push_back(literal(text_[pos_ + 1]));
        pos_ += 2;
      } else if (c == '?') {
        out.push_back({.kind = Token::Kind::AnyOne});
        ++pos_;
      } else if (c == '*') {
        if (auto star = parse_stars(out, group.has_value()); !star)
          return std::unexpected(star.error());
      } else if (c == '[') {
        auto set = parse_set();
        if (!set)
          return std::unexpected(set.error());
        out.push_back(std::move(*set));
      } else if (!options_.alternates) {
        out.push_back(literal(c));
        ++pos_;
      } else if (c == '{') {
        if (group)
          return fail("nested alternate groups are not allowed");
        group.emplace(1);
        ++pos_;
      } else if (c == ',' && group) {
        group->emplace_back();
        ++pos_;
      } else if (c == '}' && group) {
        top.push_back({.kind = Token::Kind::Alternatives, .alternatives = std::move(*group)});
        group.reset();
        ++pos_;
      } else if (c == '}') {
        ++pos_; // a close without an open stands for nothing
      } else {
        out.push_back(literal(c));
        ++pos_;
      }
    }
    if (group)
      return fail("unclosed alternate group; missing '}' (maybe escape '{' with '[{]'?)");
    return top;
  }

private:
  static Token literal(char c) {
    return {.kind = Token::Kind::Literal, .byte = static_cast<std::uint8_t>(c)};
  }

  std::unexpected<std::string> fail(std::string_view reason) const {
    return std::unexpected(fmt::format("error parsing glob '{}': {}", text_, reason));
  }

  // One "*", or a run of two that is a recursive component when it stands alone between
  // separators (or the ends of the pattern).
  std::expected<void, std::string> parse_stars(Tokens& out, bool in_group) {
    if (pos_ + 1 >= text_.size() || text_[pos_ + 1] != '*') {
      ++pos_;
      if (out.empty() || out.back().kind != Token::Kind::Star)
        out.push_back({.kind = Token::Kind::Star});
      return {};
    }
    const bool at_start = pos_ == 0;
    const bool after_slash = pos_ > 0 && text_[pos_ - 1] == '/';
    const std::size_t after = pos_ + 2;
    const bool at_end = after == text_.size();
    const bool before_slash = !at_end && text_[after] == '/';
    const bool component = !in_group && (at_start || after_slash) && (at_end || before_slash);
    if (!component) {
      if (options_.strict_recursive)
        return fail("invalid use of **; must be one path component");
      pos_ = after;
      if (out.empty() || out.back().kind != Token::Kind::Star)
        out.push_back({.kind = Token::Kind::Star});
      return {};
    }
    // The separator before the stars, unless a recursive prefix took it already.
    const bool slash_before =
        !out.empty() && out.back().kind == Token::Kind::Literal && out.back().byte == '/';
    if (at_end) {
      if (slash_before)
        out.pop_back();
      out.push_back(
          {.kind = slash_before ? Token::Kind::RecursiveSuffix : Token::Kind::RecursiveAll});
      pos_ = after;
    } else {
      if (slash_before)
        out.pop_back();
      out.push_back(
          {.kind = slash_before ? Token::Kind::RecursiveZeroOrMore : Token::Kind::RecursivePrefix});
      pos_ = after + 1;
    }
    return {};
  }

  std::expected<Token, std::string> parse_set() {
    Token set{.kind = Token::Kind::Set};
    std::size_t i = pos_ + 1;
    if (i < text_.size() && (text_[i] == '!' || text_[i] == '^')) {
      set.negated = true;
      ++i;
    }
    bool first = true;
    for (;; first = false) {
      if (i >= text_.size())
        return fail("unclosed character class; missing ']'");
      const auto c = static_cast<std::uint8_t>(text_[i]);
      if (c == ']' && !first)
        break;
      if (i + 2 < text_.size() && text_[i + 1] == '-' && text_[i + 2] != ']') {
        const auto high = static_cast<std::uint8_t>(text_[i + 2]);
        if (c > high)
          return fail(fmt::format("invalid range; '{}' > '{}'", static_cast<char>(c),
                                  static_cast<char>(high)));
        set.ranges.emplace_back(c, high);
        i += 3;
      } else {
        set.ranges.emplace_back(c, c);
        ++i;
      }
    }
    pos_ = i + 1;
    return set;
  }

  std::string_view text_;
  GlobOptions options_;
  std::size_t pos_ = 0;
};

} // namespace

// Thompson construction: each token becomes a few states wired to the state after it.
class GlobCompiler {
public:
  GlobCompiler(Glob& glob, bool literal_separator)
      : glob_(glob),
        any_(literal_separator ? Glob::State::Kind::AnyButSlash : Glob::State::Kind::AnyByte),
        literal_separator_(literal_separator) {}

  int compile(const Tokens& tokens, int next) {
    for (auto it = tokens.rbegin(); it != tokens.rend(); ++it)
      next = compile(*it, next);
    return next;
  }

private:
  using Kind = Glob::State::Kind;

  int add(Glob::State state) {
    glob_.states_.push_back(state);
    return static_cast<int>(glob_.states_.size()) - 1;
  }
  int byte(std::uint8_t b, int next) { return add({.kind = Kind::Byte, .byte = b, .out = next}); }
  // Any run of bytes of `kind`, then `next`.
  int loop(Kind kind, int next) {
    const int split = add({.kind = Kind::Split, .out2 = next});
    glob_.states_[split].out = add({.kind = kind, .out = split});
    return split;
  }
  // Nothing, or any bytes ending in '/', then `next`.
  int folders(int next) {
    const int slash = byte('/', next);
    const int inner = add({.kind = Kind::Split, .out2 = slash});
    glob_.states_[inner].out = add({.kind = Kind::AnyByte, .out = inner});
    return add({.kind = Kind::Split, .out = inner, .out2 = next});
  }

  int compile(const Token& token, int next) {
    switch (token.kind) {
    case Token::Kind::Literal: return byte(token.byte, next);
    case Token::Kind::AnyOne: return add({.kind = any_, .out = next});
    case Token::Kind::Star: return loop(any_, next);
    case Token::Kind::Set: {
      Glob::ByteSet set;
      for (unsigned b = 0; b < 256; ++b) {
        bool in = false;
        for (auto [low, high] : token.ranges)
          in = in || (b >= low && b <= high);
        if (in != token.negated && !(literal_separator_ && b == '/'))
          set.add(static_cast<std::uint8_t>(b));
      }
      glob_.sets_.push_back(set);
      return add({.kind = Kind::Set, .out = next, .set = static_cast<int>(glob_.sets_.size()) - 1});
    }
    case Token::Kind::RecursivePrefix: return folders(next);
    case Token::Kind::RecursiveSuffix: return byte('/', loop(Kind::AnyByte, next));
    case Token::Kind::RecursiveZeroOrMore: return byte('/', folders(next));
    case Token::Kind::RecursiveAll: return loop(Kind::AnyByte, next);
    case Token::Kind::Alternatives: {
      int start = -1;
      for (const Tokens& alternative : token.alternatives) {
        const int branch = compile(alternative, next);
        start = start < 0 ? branch : add({.kind = Kind::Split, .out = branch, .out2 = start});
      }
      return start;
    }
    }
    return next;
  }

  Glob& glob_;
  Kind any_;
  bool literal_separator_;
};

std::expected<Glob, std::string> Glob::compile(std::string_view pattern, GlobOptions options) {
  auto tokens = Parser(pattern, options).parse();
  if (!tokens)
    return std::unexpected(std::move(tokens.error()));
  Glob glob;
  glob.states_.push_back({.kind = State::Kind::Match});
  glob.start_ = GlobCompiler(glob, options.literal_separator).compile(*tokens, 0);
  return glob;
}

bool Glob::matches(std::string_view name) const {
  const std::size_t count = states_.size();
  std::vector<int> current, next, stack;
  std::vector<std::size_t> seen(count, SIZE_MAX);
  std::size_t generation = 0;
  // Adds `state` and everything it reaches without reading a byte.
  auto close = [&](int state, std::vector<int>& into) {
    stack.push_back(state);
    while (!stack.empty()) {
      const int s = stack.back();
      stack.pop_back();
      if (s < 0 || seen[s] == generation)
        continue;
      seen[s] = generation;
      if (states_[s].kind == State::Kind::Split) {
        stack.push_back(states_[s].out2);
        stack.push_back(states_[s].out);
      } else {
        into.push_back(s);
      }
    }
  };
  close(start_, current);
  for (char c : name) {
    const auto b = static_cast<std::uint8_t>(c);
    ++generation;
    next.clear();
    for (int s : current) {
      const State& state = states_[s];
      bool takes = false;
      switch (state.kind) {
      case State::Kind::Byte: takes = state.byte == b; break;
      case State::Kind::AnyByte: takes = true; break;
      case State::Kind::AnyButSlash: takes = b != '/'; break;
      case State::Kind::Set: takes = sets_[state.set].has(b); break;
      case State::Kind::Split:
      case State::Kind::Match: break;
      }
      if (takes)
        close(state.out, next);
    }
    std::swap(current, next);
    if (current.empty())
      return false;
  }
  for (int s : current)
    if (states_[s].kind == State::Kind::Match)
      return true;
  return false;
}

} // namespace zel::core
