// One pass over TOML text ahead of the parser. It follows the document's structure (keys,
// headers, strings, arrays and inline tables) without building anything, to find what the
// parser must not be handed or cannot hold:
// - nesting deeper than `kMaxTomlDepth` (a dotted key or header of thousands of parts, say),
//   which the parser and every tree walk would follow until the stack runs out;
// - forms TOML 1.1 refuses but the parser's TOML 1.1 mode takes: bare keys with characters
//   other than ASCII letters, digits, '-' and '_', and hexadecimal floats;
// - number literals beyond what the parser holds (integers beyond signed 64 bits, finite
//   floats beyond the double range), which readers must still be able to describe.
// Text it cannot follow (a syntax error, most likely) ends the scan; the parser reports it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace base::toml {

// The deepest a value may lie: the number of tables and arrays above it, the root included.
inline constexpr std::size_t kMaxTomlDepth = 128;

struct WideNumber {
  std::size_t offset = 0; // where the literal starts
  std::string literal;    // as written
  bool is_float = false;
};

struct ScanFault {
  std::size_t offset = 0;
  std::string message;
};

struct TomlScan {
  std::vector<WideNumber> wide_numbers; // in document order
  // The first form that must not reach the parser; the scan stops there.
  std::optional<ScanFault> fault;
  // Whether the scan followed the text to its end (no fault, nothing it could not follow).
  bool complete = false;
};

TomlScan scan_toml(std::string_view text);

// A well-formed TOML integer literal of any size (decimal with optional sign, or 0x, 0o, 0b).
bool is_toml_integer_literal(std::string_view literal);
// A well-formed finite TOML float literal: an integer part, then a fraction, an exponent or both.
bool is_toml_float_literal(std::string_view literal);

} // namespace base::toml
