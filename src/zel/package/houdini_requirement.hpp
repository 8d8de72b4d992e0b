// Houdini version requirements ("^21", ">=20.5,<22"): their compilation into the expression on
// houdini_version that a Houdini package file's `enable` holds, the checked `HoudiniRange`,
// and the lowest version a requirement admits.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/toml/read_error.hpp"

namespace zel::package {

struct ConditionError {
  enum class Kind { InvalidHoudiniReq, InvalidPython };
  Kind kind;
  // The offending text exactly as written.
  std::string text;

  // "invalid houdini version requirement: {}" or "invalid python identifier: {}".
  std::string message() const;

  friend bool operator==(const ConditionError&, const ConditionError&) = default;
};

std::string fmt_condition_error(const ConditionError& error);

// One comparison of a Houdini expression: `variable operator 'value'`.
struct Comparison {
  std::string variable; // "houdini_version", "houdini_os" or "houdini_python"
  std::string op;       // ">=", "<=", "==", ">", "<", "!="
  std::string value;

  std::string to_string() const;
  friend bool operator==(const Comparison&, const Comparison&) = default;
};

// One trimmed, non-empty comparator ("^21", ">= 20.5") as comparisons on houdini_version;
// none when it is not one.
std::optional<std::vector<Comparison>> parse_comparator(std::string_view piece);
// The comparisons of each comma-separated piece of a requirement, in order. An empty
// requirement or a piece that is empty or no comparator fails with the requirement as written.
std::expected<std::vector<std::vector<Comparison>>, ConditionError>
requirement_comparisons(std::string_view requirement);

std::expected<std::string, ConditionError>
compile_houdini_requirement(std::string_view requirement);

// A requirement text known to compile, kept exactly as written.
class HoudiniRange {
public:
  const std::string& text() const { return text_; }
  friend bool operator==(const HoudiniRange&, const HoudiniRange&) = default;

private:
  friend std::expected<HoudiniRange, ConditionError> parse_houdini_range(std::string text);
  explicit HoudiniRange(std::string text) : text_(std::move(text)) {}
  std::string text_;
};

std::expected<HoudiniRange, ConditionError> parse_houdini_range(std::string text);
// The expression of a range; a failure would break the range's invariant and panics.
std::string compile_validated_houdini_requirement(const HoudiniRange& range);

// The lowest version a requirement admits, as written in it ("21" for "^21", "20.5" for
// ">=20.5,<22"); none when no part gives one.
std::optional<std::string> houdini_req_lower_bound(std::string_view requirement);
std::optional<std::string> compat_houdini_lower_bound(const HoudiniRange& range);

// Unicode white space trimmed from both ends.
std::string_view trim_unicode(std::string_view text);

} // namespace zel::package
