// The one place that calls the parser: the text is scanned first (nesting depth, the forms
// TOML 1.1 refuses, numbers the parser cannot hold), then parsed once. The parser's tree is
// kept as it is; positions are worked out only when asked for. The fast reader's document
// (`parse_toml_fast`) is made here too, in the same kind of tree.
#include "base/toml/parse_toml.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <utility>

#include "base/toml/fast_parse.hpp"
#include "base/toml/parser_message.hpp"
#include "base/toml/scan_toml.hpp"
#include "base/toml/toml_tree_state.hpp"

namespace base::toml {

namespace {

bool is_literal_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '+' || c == '-' ||
         c == '.';
}

// toml++ refuses integers beyond 64 bits and floats beyond the double range, but their
// readers must still describe them. Such a literal is swapped for a harmless one of the same
// length (so every position stays put) before the parse; the literal as written is kept under
// its offset.
void apply_patch(std::string& text, std::size_t at, const WideLiteral& patch) {
  const std::string_view prefix = patch.is_float ? "0." : "0x";
  text.replace(at, patch.literal.size(),
               std::string(prefix) + std::string(patch.literal.size() - 2, '0'));
}

// The patch for the literal that toml++ stopped at, should the scan have missed it.
std::optional<std::pair<std::size_t, WideLiteral>>
patch_for(const ::toml::parse_error& error, const std::string& text, const TextPositions& pos) {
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
  return std::pair{begin, WideLiteral{floating, std::move(literal)}};
}

// How many numbers of the tree stand where a patched literal of their kind was.
std::size_t claimed(const ::toml::node& node, const TomlTreeState& tree, std::size_t depth) {
  if (depth > kMaxTomlDepth)
    return 0;
  if (auto* table = node.as_table()) {
    std::size_t n = 0;
    for (auto&& [key, value] : *table)
      n += claimed(value, tree, depth + 1);
    return n;
  }
  if (auto* array = node.as_array()) {
    std::size_t n = 0;
    for (const ::toml::node& item : *array)
      n += claimed(item, tree, depth + 1);
    return n;
  }
  return (node.is_integer() || node.is_floating_point()) && tree.wide_literal(node) ? 1 : 0;
}

// The first value (in key order) lying deeper than `kMaxTomlDepth`. The scan keeps documents
// within it; text the scan could not follow is checked here all the same, before any
// recursive walk of the tree could run out of stack.
const ::toml::node* too_deep(const ::toml::node& node, std::size_t depth) {
  if (depth > kMaxTomlDepth)
    return &node;
  if (auto* table = node.as_table()) {
    for (auto&& [key, value] : *table) {
      if (auto* found = too_deep(value, depth + 1))
        return found;
    }
  } else if (auto* array = node.as_array()) {
    for (const ::toml::node& item : *array) {
      if (auto* found = too_deep(item, depth + 1))
        return found;
    }
  }
  return nullptr;
}

ReadError error_at(std::size_t at, std::string message) {
  return ReadError{std::move(message), Span{at, at}, {}};
}

// Parses the text of `state` with its wide literals swapped out. Literals toml++ stops at
// are patched in turn and the parse repeated: the scan finds them all up front, so this
// happens only for text the scan could not follow. `claimed_all` tells whether every patch
// came back as the number it stood for.
std::expected<TomlTree, ReadError> parse_patched(std::unique_ptr<TomlTreeState> state,
                                                 bool scanned_whole, bool& claimed_all) {
  std::string patched;
  if (!state->wide.empty()) {
    patched.assign(state->text);
    for (const auto& [at, patch] : state->wide)
      apply_patch(patched, at, patch);
  }
  for (;;) {
    ::toml::parse_result result =
        ::toml::parse(state->wide.empty() ? state->text : std::string_view(patched));
    if (result) {
      state->root = std::move(result.table());
      if (!scanned_whole) {
        if (const ::toml::node* node = too_deep(state->root, 0)) {
          return std::unexpected(
              error_at(state->span_of(*node).begin,
                       fmt::format("document nested deeper than {} levels", kMaxTomlDepth)));
        }
      }
      claimed_all = state->wide.empty() || claimed(state->root, *state, 0) == state->wide.size();
      return TomlTree(std::move(state));
    }
    const ::toml::parse_error& error = result.error();
    if (state->wide.empty())
      patched.assign(state->text);
    if (auto patch = patch_for(error, patched, state->pos());
        patch && !state->wide.contains(patch->first)) {
      apply_patch(patched, patch->first, patch->second);
      state->wide.insert_or_assign(patch->first, std::move(patch->second));
      continue;
    }
    const std::size_t at = state->pos().offset(error.source().begin);
    return std::unexpected(error_at(at, parse_error_message(error.description(), state->text, at)));
  }
}

enum class TextLifetime { Copied, Borrowed };

std::unique_ptr<TomlTreeState> tree_state(std::string_view text, TextLifetime lifetime) {
  auto state = std::make_unique<TomlTreeState>();
  if (lifetime == TextLifetime::Copied) {
    state->owned.assign(text);
    state->text = state->owned;
  } else {
    state->text = text;
  }
  return state;
}

std::expected<TomlTree, ReadError> parse_text(std::string_view text, TextLifetime lifetime) {
  TomlScan scan = scan_toml(text);
  if (scan.fault)
    return std::unexpected(error_at(scan.fault->offset, std::move(scan.fault->message)));
  auto state = tree_state(text, lifetime);
  for (WideNumber& number : scan.wide_numbers)
    state->wide.emplace(number.offset, WideLiteral{number.is_float, std::move(number.literal)});
  const bool prepatched = !state->wide.empty();
  if (!prepatched) {
    bool claimed_all = true;
    return parse_patched(std::move(state), scan.complete, claimed_all);
  }
  // A literal the scan took for a number may have been something else (part of a key, say),
  // or the patches may have met a fault of the text: then parse again, patching only what
  // toml++ itself stops at, so that the answer is the text's own.
  auto retry = tree_state(text, lifetime);
  bool claimed_all = true;
  auto root = parse_patched(std::move(state), scan.complete, claimed_all);
  if (root && claimed_all)
    return root;
  return parse_patched(std::move(retry), scan.complete, claimed_all);
}

} // namespace

std::expected<TomlTree, ReadError> parse_toml(std::string_view text) {
  return parse_text(text, TextLifetime::Copied);
}

std::expected<TomlTree, ReadError> parse_toml_borrowing(std::string_view text) {
  return parse_text(text, TextLifetime::Borrowed);
}

std::optional<TomlTree> parse_toml_fast(std::string_view text) {
  auto state = tree_state(text, TextLifetime::Borrowed);
  if (!fast_parse_toml(text, state->root))
    return std::nullopt;
  return TomlTree(std::move(state));
}

} // namespace base::toml
