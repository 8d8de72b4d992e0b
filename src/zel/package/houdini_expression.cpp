#include "zel/package/houdini_expression.hpp"

#include <algorithm>
#include <iterator>

#include <fmt/format.h>

#include "base/codec/codec.hpp"
#include "base/log/panic.hpp"

namespace zel::package {

namespace codec = base::codec;

namespace {

constexpr std::string_view kModule = "zel_package::houdini";

bool is_python_version_char(char c) {
  return (c >= '0' && c <= '9') || c == '.';
}

std::string_view opposite(const std::string& op) {
  if (op == "<")
    return ">=";
  if (op == ">")
    return "<=";
  if (op == ">=")
    return "<";
  if (op == "<=")
    return ">";
  if (op == "==")
    return "!=";
  if (op == "!=")
    return "==";
  base::panic(
      fmt::format("internal error: entered unreachable code: unknown comparison operator {}", op));
}

std::string join_comparisons(const std::vector<Comparison>& comparisons, std::string_view glue) {
  std::string out;
  for (const auto& comparison : comparisons) {
    if (!out.empty())
      out += glue;
    out += comparison.to_string();
  }
  return out;
}

// A branch that did not hold: any one of its comparisons fails.
std::string negation(std::vector<Comparison> comparisons) {
  for (auto& comparison : comparisons)
    comparison.op = std::string(opposite(comparison.op));
  if (comparisons.size() == 1)
    return comparisons.front().to_string();
  return "( " + join_comparisons(comparisons, " or ") + " )";
}

bool taken_for(const Condition& condition, bool dev_install) {
  if (!condition.install_source)
    return true;
  return (*condition.install_source == InstallSource::Dev) == dev_install;
}

HoudiniEnvMethod houdini_method(EnvMethod method) {
  switch (method) {
  case EnvMethod::Set: return HoudiniEnvMethod::Replace;
  case EnvMethod::Prepend: return HoudiniEnvMethod::Prepend;
  case EnvMethod::Append: return HoudiniEnvMethod::Append;
  }
  return HoudiniEnvMethod::Replace;
}

// One text: plain when it replaces, otherwise a one-text list combined by the method.
HoudiniEnvValue single_text(EnvMethod method, std::string text) {
  if (method == EnvMethod::Set)
    return HoudiniEnvValue{std::move(text)};
  return HoudiniEnvValue{HoudiniEnvValue::List{houdini_method(method), {std::move(text)}}};
}

// Each entry is an object whose one member is the expression; the key is data, so no
// descriptor can name it.
codec::Field conditional_entries_field() {
  codec::Field f;
  f.key = "value";
  f.ops.write = [](codec::Sink& sink, const void* record) {
    sink.begin_array();
    for (const auto& entry : static_cast<const HoudiniEnvValue::Conditional*>(record)->value) {
      sink.begin_object();
      sink.key(entry.expression);
      sink.string(entry.value);
      sink.end_object();
    }
    sink.end_array();
  };
  f.ops.type = [](codec::TypeCollection& types, codec::TypeExpr& out) {
    out = codec::type_of<std::vector<std::map<std::string, std::string>>>(types);
  };
  return f;
}

} // namespace

std::expected<std::vector<Comparison>, ConditionError>
condition_to_comparisons(const Condition& condition) {
  std::vector<Comparison> out;
  if (condition.houdini) {
    // The pieces' comparisons stand one after the other, with no grouping.
    auto pieces = requirement_comparisons(condition.houdini->text());
    if (!pieces)
      return std::unexpected(std::move(pieces.error()));
    for (auto& piece : *pieces)
      std::move(piece.begin(), piece.end(), std::back_inserter(out));
  }
  if (condition.os)
    out.push_back(Comparison{"houdini_os", "==", std::string(os_key_name(*condition.os))});
  if (condition.python) {
    const std::string& python = *condition.python;
    std::string_view version = python;
    if (version.starts_with("python"))
      version.remove_prefix(6);
    bool valid = !python.empty();
    for (char c : version)
      valid = valid && is_python_version_char(c);
    if (!valid)
      return std::unexpected(ConditionError{ConditionError::Kind::InvalidPython, python});
    out.push_back(Comparison{"houdini_python", "==", "python" + std::string(version)});
  }
  return out;
}

std::string apply_placeholders(std::string text, const Placeholders& placeholders) {
  for (const auto& [from, to] : placeholders) {
    // An empty from-text matches nothing rather than every position.
    if (from.empty())
      continue;
    std::string replaced;
    std::size_t start = 0;
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, start)) {
      replaced.append(text, start, at - start);
      replaced += to;
      start = at + from.size();
    }
    replaced.append(text, start, std::string::npos);
    text = std::move(replaced);
  }
  return text;
}

std::expected<HoudiniBranches, ConditionError>
branches_to_houdini(const std::vector<EnvValueBranch>& branches, const Placeholders& placeholders,
                    bool dev_install) {
  std::vector<HoudiniConditionalEntry> entries;
  std::vector<std::string> negations;
  for (const auto& branch : branches) {
    if (!taken_for(branch.when, dev_install))
      continue;
    auto comparisons = condition_to_comparisons(branch.when);
    if (!comparisons)
      return std::unexpected(comparisons.error());
    std::string value = apply_placeholders(branch.set, placeholders);
    if (comparisons->empty() && negations.empty())
      return HoudiniBranches{std::move(value)};

    std::string expression = join_comparisons(*comparisons, " and ");
    for (const auto& negated : negations) {
      if (!expression.empty())
        expression += " and ";
      expression += negated;
    }
    entries.push_back(HoudiniConditionalEntry{std::move(expression), std::move(value)});
    if (comparisons->empty())
      break; // later branches can never be reached
    negations.push_back(negation(std::move(*comparisons)));
  }
  return HoudiniBranches{std::move(entries)};
}

std::expected<HoudiniEnvValue, ConditionError>
env_value_to_houdini(const ManifestEnvEntry& entry, const Placeholders& placeholders,
                     bool dev_install) {
  if (!entry.value)
    return HoudiniEnvValue{HoudiniEnvValue::None{}};
  if (const auto* plain = std::get_if<EnvValue::Plain>(&entry.value->value))
    return single_text(entry.method, apply_placeholders(*plain, placeholders));

  auto result = branches_to_houdini(std::get<EnvValue::Branches>(entry.value->value), placeholders,
                                    dev_install);
  if (!result)
    return std::unexpected(result.error());
  if (auto* text = std::get_if<std::string>(&*result))
    return single_text(entry.method, std::move(*text));
  auto& entries = std::get<std::vector<HoudiniConditionalEntry>>(*result);
  if (entries.empty())
    return HoudiniEnvValue{HoudiniEnvValue::None{}};
  return HoudiniEnvValue{
      HoudiniEnvValue::Conditional{houdini_method(entry.method), std::move(entries)}};
}

const codec::EnumDesc& describe(codec::Tag<HoudiniEnvMethod>) {
  static const codec::EnumDesc desc = [] {
    auto d = codec::enumeration<HoudiniEnvMethod>("HoudiniEnvMethod",
                                                  {{HoudiniEnvMethod::Prepend, "prepend"},
                                                   {HoudiniEnvMethod::Append, "append"},
                                                   {HoudiniEnvMethod::Replace, "replace"}},
                                                  kModule);
    d.string_only = true;
    return d;
  }();
  return desc;
}

const codec::RecordDesc& describe(codec::Tag<HoudiniEnvValue::List>) {
  static const codec::RecordDesc desc = codec::record<HoudiniEnvValue::List>(
      "HoudiniEnvList",
      {
          codec::field<&HoudiniEnvValue::List::method>("method"),
          codec::field<&HoudiniEnvValue::List::value>("value"),
      },
      kModule);
  return desc;
}

const codec::RecordDesc& describe(codec::Tag<HoudiniEnvValue::Conditional>) {
  static const codec::RecordDesc desc = codec::record<HoudiniEnvValue::Conditional>(
      "HoudiniEnvConditional",
      {
          codec::field<&HoudiniEnvValue::Conditional::method>("method"),
          conditional_entries_field(),
      },
      kModule);
  return desc;
}

void write_houdini_env_value(codec::Sink& sink, const HoudiniEnvValue& value) {
  std::visit(
      [&](const auto& form) {
        if constexpr (std::is_same_v<std::decay_t<decltype(form)>, HoudiniEnvValue::None>) {
          sink.null();
        } else {
          codec::write_to(sink, form);
        }
      },
      value.value);
}

} // namespace zel::package
