// The one place that sees toml++: the text is scanned first (nesting depth, the forms TOML 1.1
// refuses, numbers the parser cannot hold), then parsed once, and the tree is copied into our
// own values so that positions become byte ranges and tables come out sorted by key.
#include "base/toml/tomlpp.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <sstream>

#include "base/toml/parse_toml.hpp"
#include "base/toml/scan_toml.hpp"

namespace base::toml {

namespace {

// Maps the parser's (line, column) positions, whose columns count characters, to byte offsets.
// The parser drops a leading byte order mark before it starts counting, so the first line's
// columns begin behind it.
class Positions {
public:
  explicit Positions(std::string_view text) : text_(text) {
    std::size_t start = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    for (;;) {
      starts_.push_back(start);
      const void* found = std::memchr(text.data() + start, '\n', text.size() - start);
      const std::size_t end =
          found ? static_cast<std::size_t>(static_cast<const char*>(found) - text.data())
                : text.size();
      ascii_.push_back(is_ascii(text.substr(start, end - start)));
      if (!found)
        break;
      start = end + 1;
    }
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
  static bool is_ascii(std::string_view line) {
    std::size_t i = 0;
    std::uint64_t high = 0;
    for (; i + 8 <= line.size(); i += 8) {
      std::uint64_t word;
      std::memcpy(&word, line.data() + i, 8);
      high |= word;
    }
    for (; i < line.size(); ++i)
      high |= static_cast<unsigned char>(line[i]);
    return (high & 0x8080808080808080ull) == 0;
  }

  std::string_view text_;
  std::vector<std::size_t> starts_;
  std::vector<char> ascii_; // per line: one byte per character
};

bool is_literal_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '+' || c == '-' ||
         c == '.';
}

// toml++ refuses integers beyond 64 bits and floats beyond the double range, but their
// readers must still describe them. Such a literal is swapped for a harmless one of the same
// length (so every position stays put) before the parse; the literal as written is kept under
// its offset.
struct Patch {
  bool is_float;
  std::string literal;
};
using Patches = std::map<std::size_t, Patch>;

void apply_patch(std::string& text, std::size_t at, const Patch& patch) {
  const std::string_view prefix = patch.is_float ? "0." : "0x";
  text.replace(at, patch.literal.size(),
               std::string(prefix) + std::string(patch.literal.size() - 2, '0'));
}

// The patch for the literal that toml++ stopped at, should the scan have missed it.
std::optional<std::pair<std::size_t, Patch>>
patch_for(const ::toml::parse_error& error, const std::string& text, const Positions& pos) {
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
  std::string literal = text.substr(begin, end - begin);
  if (literal.size() < 3)
    return std::nullopt;
  if (integer ? !is_toml_integer_literal(literal) : !is_toml_float_literal(literal))
    return std::nullopt;
  return std::pair{begin, Patch{floating, std::move(literal)}};
}

std::string datetime_text(const ::toml::node& node) {
  std::ostringstream stream;
  if (auto* d = node.as_date())
    stream << d->get();
  if (auto* t = node.as_time())
    stream << t->get();
  if (auto* dt = node.as_date_time())
    stream << dt->get();
  return std::move(stream).str();
}

class Converter {
public:
  Converter(const Positions& pos, const Patches& patches) : pos_(pos), patches_(patches) {}

  // The scan keeps documents within `kMaxTomlDepth`; deeper trees are refused here all the
  // same, before the recursion could run out of stack.
  std::optional<std::size_t> too_deep_at() const { return too_deep_at_; }
  // How many patched literals the tree holds where they were patched.
  std::size_t claimed() const { return claimed_; }

  // Strings are moved out of toml++'s tree, which is dropped afterwards.
  TomlValue convert(::toml::node& node, std::size_t depth) {
    TomlValue out;
    out.span = pos_.span(node.source());
    if (depth > kMaxTomlDepth) {
      if (!too_deep_at_)
        too_deep_at_ = out.span.begin;
      return out;
    }
    switch (node.type()) {
    case ::toml::node_type::table: {
      out.kind = TomlKind::Table;
      // toml++ keeps a table's entries in a map ordered by the keys' bytes, the order that
      // readers walk them in.
      auto& table = *node.as_table();
      out.entries.reserve(table.size());
      for (auto&& [key, value] : table) {
        out.entries.push_back(
            TomlEntry{std::string(key.str()), pos_.span(key.source()), convert(value, depth + 1)});
      }
      break;
    }
    case ::toml::node_type::array: {
      out.kind = TomlKind::Array;
      auto& array = *node.as_array();
      out.items.reserve(array.size());
      for (auto& item : array)
        out.items.push_back(convert(item, depth + 1));
      break;
    }
    case ::toml::node_type::string:
      out.kind = TomlKind::String;
      out.text = std::move(node.as_string()->get());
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
    case ::toml::node_type::date_time:
      out.kind = TomlKind::DateTime;
      out.text = datetime_text(node);
      break;
    case ::toml::node_type::none: break;
    }
    return out;
  }

private:
  void mark_patched(TomlValue& out, bool is_float) {
    if (patches_.empty())
      return;
    auto it = patches_.find(out.span.begin);
    if (it == patches_.end() || it->second.is_float != is_float)
      return;
    out.out_of_range = true;
    out.text = it->second.literal;
    ++claimed_;
  }

  const Positions& pos_;
  const Patches& patches_;
  std::optional<std::size_t> too_deep_at_;
  std::size_t claimed_ = 0;
};

ReadError error_at(std::size_t at, std::string message) {
  return ReadError{std::move(message), Span{at, at}, {}};
}

// Parses `text` with the literals of `patches` swapped out. Literals toml++ stops at are
// patched in turn and the parse repeated: the scan finds them all up front, so this happens
// only for text the scan could not follow. `claimed_all` tells whether every patch came back
// as the number it stood for.
std::expected<TomlValue, ReadError> parse_patched(std::string_view text, const Positions& pos,
                                                  Patches& patches, bool& claimed_all) {
  std::string patched;
  if (!patches.empty()) {
    patched.assign(text);
    for (const auto& [at, patch] : patches)
      apply_patch(patched, at, patch);
  }
  for (;;) {
    ::toml::parse_result result = ::toml::parse(patches.empty() ? text : std::string_view(patched));
    if (result) {
      Converter converter(pos, patches);
      TomlValue root = converter.convert(result.table(), 0);
      if (auto at = converter.too_deep_at()) {
        return std::unexpected(
            error_at(*at, fmt::format("document nested deeper than {} levels", kMaxTomlDepth)));
      }
      claimed_all = converter.claimed() == patches.size();
      root.span = {0, text.size()};
      return root;
    }
    const ::toml::parse_error& error = result.error();
    if (patches.empty())
      patched.assign(text);
    if (auto patch = patch_for(error, patched, pos); patch && !patches.contains(patch->first)) {
      apply_patch(patched, patch->first, patch->second);
      patches.insert_or_assign(patch->first, std::move(patch->second));
      continue;
    }
    return std::unexpected(
        error_at(pos.offset(error.source().begin), std::string(error.description())));
  }
}

} // namespace

std::expected<TomlValue, ReadError> parse_toml(std::string_view text) {
  TomlScan scan = scan_toml(text);
  if (scan.fault)
    return std::unexpected(error_at(scan.fault->offset, std::move(scan.fault->message)));
  const Positions pos(text);
  Patches patches;
  for (WideNumber& number : scan.wide_numbers)
    patches.emplace(number.offset, Patch{number.is_float, std::move(number.literal)});
  const bool prepatched = !patches.empty();
  bool claimed_all = true;
  auto root = parse_patched(text, pos, patches, claimed_all);
  if (!prepatched || (root && claimed_all))
    return root;
  // A literal the scan took for a number may have been something else (part of a key, say),
  // or the patches may have met a fault of the text: parse again, patching only what toml++
  // itself stops at, so that the answer is the text's own.
  patches.clear();
  return parse_patched(text, pos, patches, claimed_all);
}

} // namespace base::toml
