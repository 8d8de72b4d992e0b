// The one place that sees toml++: it parses, and the tree is copied into our own values so
// that positions become byte ranges and tables come out sorted by key.
// The packaged shared library is built with exceptions, so the parser is compiled here,
// header-only, without them.
#define TOML_EXCEPTIONS 0
#define TOML_HEADER_ONLY 1
#include <toml++/toml.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <sstream>

#include "base/toml/parse_toml.hpp"

namespace base::toml {

namespace {

// Maps the parser's (line, column) positions, whose columns count characters, to byte offsets.
// The parser drops a leading byte order mark before it starts counting, so the first line's
// columns begin behind it.
class Positions {
public:
  explicit Positions(std::string_view text) : text_(text) {
    const std::size_t first = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    starts_.push_back(first);
    bool ascii = true;
    for (std::size_t i = first; i < text.size(); ++i) {
      if (text[i] == '\n') {
        ascii_.push_back(ascii);
        starts_.push_back(i + 1);
        ascii = true;
      } else if (static_cast<unsigned char>(text[i]) >= 0x80) {
        ascii = false;
      }
    }
    ascii_.push_back(ascii);
  }

  std::size_t offset(const ::toml::source_position& pos) const {
    if (pos.line == 0)
      return 0;
    if (pos.line > starts_.size())
      return text_.size();
    std::size_t at = starts_[pos.line - 1];
    if (ascii_[pos.line - 1])
      return std::min(at + (pos.column ? pos.column - 1 : 0), text_.size());
    for (std::size_t column = 1; column < pos.column && at < text_.size();) {
      ++at;
      if (at >= text_.size() || (static_cast<unsigned char>(text_[at]) & 0xC0) != 0x80)
        ++column;
    }
    return std::min(at, text_.size());
  }

  Span span(const ::toml::source_region& region) const {
    const std::size_t begin = offset(region.begin);
    return {begin, std::max(begin, offset(region.end))};
  }

private:
  std::string_view text_;
  std::vector<std::size_t> starts_;
  std::vector<bool> ascii_; // per line: one byte per character
};

bool is_digit_run(std::string_view s, int base) {
  if (s.empty() || s.front() == '_' || s.back() == '_')
    return false;
  char prev = 0;
  for (char c : s) {
    if (c == '_') {
      if (prev == '_')
        return false;
    } else {
      const int v = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                    : std::isxdigit(static_cast<unsigned char>(c))
                        ? std::tolower(static_cast<unsigned char>(c)) - 'a' + 10
                        : 99;
      if (v >= base)
        return false;
    }
    prev = c;
  }
  return true;
}

// A well-formed TOML integer literal (any size).
bool is_integer_literal(std::string_view s) {
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'o' || s[1] == 'b')) {
    return is_digit_run(s.substr(2), s[1] == 'x' ? 16 : s[1] == 'o' ? 8 : 2);
  }
  if (!s.empty() && (s[0] == '+' || s[0] == '-'))
    s.remove_prefix(1);
  if (s.size() > 1 && s[0] == '0')
    return false;
  return is_digit_run(s, 10);
}

// A well-formed finite TOML float literal: an integer part, then a fraction, an exponent or both.
bool is_float_literal(std::string_view s) {
  if (!s.empty() && (s[0] == '+' || s[0] == '-'))
    s.remove_prefix(1);
  const std::size_t e = s.find_first_of("eE");
  std::string_view mantissa = s.substr(0, e);
  const std::size_t dot = mantissa.find('.');
  std::string_view whole = mantissa.substr(0, dot);
  if (!is_digit_run(whole, 10) || (whole.size() > 1 && whole[0] == '0'))
    return false;
  if (dot != std::string_view::npos && !is_digit_run(mantissa.substr(dot + 1), 10))
    return false;
  if (e == std::string_view::npos)
    return dot != std::string_view::npos;
  std::string_view exponent = s.substr(e + 1);
  if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-'))
    exponent.remove_prefix(1);
  return is_digit_run(exponent, 10);
}

bool is_literal_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '+' || c == '-' ||
         c == '.';
}

// toml++ refuses integers beyond 64 bits and floats beyond the double range, but their
// readers must still describe them. Such a literal is swapped for a harmless one of the same
// length (so every position stays put) and the parse is repeated; the literal as written is
// kept under its offset.
struct Patch {
  bool is_float;
  std::string literal;
};

std::optional<std::pair<std::size_t, Patch>> patch_for(const ::toml::parse_error& error,
                                                       std::string& text, const Positions& pos) {
  const std::string_view what = error.description();
  const bool integer = what.starts_with("Error while parsing ") &&
                       what.find("integer") != std::string_view::npos &&
                       what.find("is not representable in 64 bits") != std::string_view::npos;
  const bool floating = what.starts_with("Error while parsing floating-point") &&
                        what.find("could not be interpreted as a value") != std::string_view::npos;
  if (!integer && !floating)
    return std::nullopt;
  const std::size_t end = pos.offset(error.source().begin);
  std::size_t begin = end;
  while (begin > 0 && is_literal_char(text[begin - 1]))
    --begin;
  const std::string literal = text.substr(begin, end - begin);
  if (literal.size() < 3)
    return std::nullopt;
  if (integer) {
    if (!is_integer_literal(literal))
      return std::nullopt;
    text.replace(begin, literal.size(), "0x" + std::string(literal.size() - 2, '0'));
    return std::pair{begin, Patch{false, literal}};
  }
  if (!is_float_literal(literal))
    return std::nullopt;
  text.replace(begin, literal.size(), "0." + std::string(literal.size() - 2, '0'));
  return std::pair{begin, Patch{true, literal}};
}

class Converter {
public:
  Converter(const Positions& pos, const std::map<std::size_t, Patch>& patches)
      : pos_(pos), patches_(patches) {}

  TomlValue convert(const ::toml::node& node) const {
    TomlValue out;
    out.span = pos_.span(node.source());
    switch (node.type()) {
    case ::toml::node_type::table: {
      out.kind = TomlKind::Table;
      const auto& table = *node.as_table();
      out.entries.reserve(table.size());
      for (auto&& [key, value] : table) {
        out.entries.push_back(
            TomlEntry{std::string(key.str()), pos_.span(key.source()), convert(value)});
      }
      std::sort(out.entries.begin(), out.entries.end(),
                [](const TomlEntry& a, const TomlEntry& b) { return a.key < b.key; });
      break;
    }
    case ::toml::node_type::array: {
      out.kind = TomlKind::Array;
      const auto& array = *node.as_array();
      out.items.reserve(array.size());
      for (const auto& item : array)
        out.items.push_back(convert(item));
      break;
    }
    case ::toml::node_type::string:
      out.kind = TomlKind::String;
      out.text = node.as_string()->get();
      break;
    case ::toml::node_type::integer:
      out.kind = TomlKind::Integer;
      out.integer = node.as_integer()->get();
      mark_patched(out, false);
      break;
    case ::toml::node_type::floating_point:
      out.kind = TomlKind::Float;
      out.floating = node.as_floating_point()->get();
      mark_patched(out, true);
      break;
    case ::toml::node_type::boolean:
      out.kind = TomlKind::Boolean;
      out.boolean = node.as_boolean()->get();
      break;
    case ::toml::node_type::date:
    case ::toml::node_type::time:
    case ::toml::node_type::date_time: {
      out.kind = TomlKind::DateTime;
      std::ostringstream stream;
      if (auto* d = node.as_date())
        stream << d->get();
      if (auto* t = node.as_time())
        stream << t->get();
      if (auto* dt = node.as_date_time())
        stream << dt->get();
      out.text = std::move(stream).str();
      break;
    }
    case ::toml::node_type::none: break;
    }
    return out;
  }

private:
  void mark_patched(TomlValue& out, bool is_float) const {
    auto it = patches_.find(out.span.begin);
    if (it == patches_.end() || it->second.is_float != is_float)
      return;
    out.out_of_range = true;
    out.text = it->second.literal;
  }

  const Positions& pos_;
  const std::map<std::size_t, Patch>& patches_;
};

} // namespace

std::expected<TomlValue, ReadError> parse_toml(std::string_view text) {
  const Positions pos(text);
  std::map<std::size_t, Patch> patches;
  std::string patched;
  for (;;) {
    ::toml::parse_result result = ::toml::parse(patches.empty() ? text : std::string_view(patched));
    if (result) {
      TomlValue root = Converter(pos, patches).convert(result.table());
      root.span = {0, text.size()};
      return root;
    }
    const ::toml::parse_error& error = result.error();
    if (patches.empty())
      patched.assign(text);
    if (auto patch = patch_for(error, patched, pos); patch && !patches.contains(patch->first)) {
      patches.insert_or_assign(patch->first, std::move(patch->second));
      continue;
    }
    const std::size_t at = pos.offset(error.source().begin);
    return std::unexpected(ReadError{std::string(error.description()), Span{at, at}, {}});
  }
}

} // namespace base::toml
