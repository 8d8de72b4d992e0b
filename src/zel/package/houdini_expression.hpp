// Conditions and `[runtime]` values in the terms of a Houdini package file: a condition as
// comparisons over houdini_version, houdini_os and houdini_python, and an entry's value with
// placeholders replaced, the install source settled and first-match branches encoded as
// expressions that negate the branches before them.
#pragma once

#include <expected>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "base/codec/descriptor.hpp"
#include "zel/package/env_value.hpp"
#include "zel/package/houdini_requirement.hpp"
#include "zel/package/runtime.hpp"

namespace base::codec {
class Sink;
} // namespace base::codec

namespace zel::package {

// Written "prepend", "append", "replace".
enum class HoudiniEnvMethod { Prepend, Append, Replace };

// One conditional value: Houdini gives the variable `value` when `expression` holds. Written as
// an object whose one member is the expression.
struct HoudiniConditionalEntry {
  std::string expression;
  std::string value;

  friend bool operator==(const HoudiniConditionalEntry&, const HoudiniConditionalEntry&) = default;
};

// The value one variable takes in a Houdini package file.
struct HoudiniEnvValue {
  using Plain = std::string;
  struct List {
    HoudiniEnvMethod method = HoudiniEnvMethod::Prepend;
    std::vector<std::string> value{};
    friend bool operator==(const List&, const List&) = default;
  };
  struct Conditional {
    HoudiniEnvMethod method = HoudiniEnvMethod::Prepend;
    std::vector<HoudiniConditionalEntry> value{};
    friend bool operator==(const Conditional&, const Conditional&) = default;
  };
  // The variable is left out of the file.
  struct None {
    friend bool operator==(const None&, const None&) = default;
  };

  std::variant<Plain, List, Conditional, None> value;

  bool is_none() const { return std::holds_alternative<None>(value); }
  friend bool operator==(const HoudiniEnvValue&, const HoudiniEnvValue&) = default;
};

// (from, to) text pairs, applied one after the other.
using Placeholders = std::vector<std::pair<std::string, std::string>>;

// What a list of branches comes to: one unconditional text, or conditional entries (possibly
// none).
using HoudiniBranches = std::variant<std::string, std::vector<HoudiniConditionalEntry>>;

// `houdini` comparisons first (ungrouped), then `os`, then `python`; `install_source` gives
// none. An empty list is an unconditional branch.
std::expected<std::vector<Comparison>, ConditionError>
condition_to_comparisons(const Condition& condition);

// `dev_install` is true for a linked development package, false for a registry install; the
// branches marked for the other source are skipped unchecked.
std::expected<HoudiniBranches, ConditionError>
branches_to_houdini(const std::vector<EnvValueBranch>& branches, const Placeholders& placeholders,
                    bool dev_install);

// None when the entry has no value or no branch is left; `required` plays no part.
std::expected<HoudiniEnvValue, ConditionError>
env_value_to_houdini(const ManifestEnvEntry& entry, const Placeholders& placeholders,
                     bool dev_install);

// Every occurrence of each from-text replaced, pair by pair, scanning left to right.
std::string apply_placeholders(std::string text, const Placeholders& placeholders);

const base::codec::EnumDesc& describe(base::codec::Tag<HoudiniEnvMethod>);
const base::codec::RecordDesc& describe(base::codec::Tag<HoudiniEnvValue::List>);
const base::codec::RecordDesc& describe(base::codec::Tag<HoudiniEnvValue::Conditional>);

// Plain as a string, a list or conditional value as {"method", "value"}; none as null, though
// the builders never hand one over.
void write_houdini_env_value(base::codec::Sink& sink, const HoudiniEnvValue& value);

} // namespace zel::package
