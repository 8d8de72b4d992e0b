#include "zel/package/houdini_requirement.hpp"

#include "base/log/panic.hpp"
#include "base/text/trim.hpp"

#include <fmt/format.h>

#include <charconv>
#include <cstdint>
#include <limits>

namespace zel::package {
namespace {

constexpr std::string_view kVersionVariable = "houdini_version";

// One version component: digits with at most one leading '+', fitting 64 bits.
std::optional<std::uint64_t> parse_component(std::string_view s) {
  if (!s.empty() && s[0] == '+')
    s.remove_prefix(1);
  if (s.empty())
    return std::nullopt;
  std::uint64_t value = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc() || end != s.data() + s.size())
    return std::nullopt;
  return value;
}

// One to three components separated by '.'.
std::optional<std::vector<std::uint64_t>> parse_version(std::string_view s) {
  std::vector<std::uint64_t> parts;
  for (;;) {
    const std::size_t dot = s.find('.');
    auto part = parse_component(s.substr(0, dot));
    if (!part || parts.size() == 3)
      return std::nullopt;
    parts.push_back(*part);
    if (dot == std::string_view::npos)
      break;
    s.remove_prefix(dot + 1);
  }
  return parts;
}

std::string join_version(const std::vector<std::uint64_t>& parts) {
  std::string out;
  for (auto part : parts) {
    if (!out.empty())
      out += '.';
    out += std::to_string(part);
  }
  return out;
}

std::optional<std::uint64_t> successor(std::uint64_t n) {
  if (n == std::numeric_limits<std::uint64_t>::max())
    return std::nullopt;
  return n + 1;
}

std::optional<std::string> caret_upper(const std::vector<std::uint64_t>& v) {
  const auto bump = [](std::uint64_t n, std::string_view prefix) -> std::optional<std::string> {
    auto next = successor(n);
    if (!next)
      return std::nullopt;
    return std::string(prefix) + std::to_string(*next);
  };
  if (v.size() == 1 || v[0] != 0)
    return bump(v[0], "");
  if (v.size() == 2 || v[1] != 0)
    return bump(v[1], "0.");
  return bump(v[2], "0.0.");
}

std::optional<std::string> tilde_upper(const std::vector<std::uint64_t>& v) {
  if (v.size() == 1) {
    auto next = successor(v[0]);
    if (!next)
      return std::nullopt;
    return std::to_string(*next);
  }
  auto next = successor(v[1]);
  if (!next)
    return std::nullopt;
  return fmt::format("{}.{}", v[0], *next);
}

} // namespace

std::string_view trim_unicode(std::string_view text) {
  return base::text::trim_whitespace(text);
}

std::string ConditionError::message() const {
  return fmt_condition_error(*this);
}

std::string fmt_condition_error(const ConditionError& error) {
  switch (error.kind) {
  case ConditionError::Kind::InvalidHoudiniReq:
    return fmt::format("invalid houdini version requirement: {}", error.text);
  case ConditionError::Kind::InvalidPython:
    return fmt::format("invalid python identifier: {}", error.text);
  }
  return {};
}

std::string Comparison::to_string() const {
  return fmt::format("{} {} '{}'", variable, op, value);
}

std::optional<std::vector<Comparison>> parse_comparator(std::string_view piece) {
  enum class Range { None, Caret, Tilde };
  std::string_view op;
  Range range = Range::None;
  std::size_t removed = 0;
  if (piece.size() >= 2 &&
      (piece.starts_with(">=") || piece.starts_with("<=") || piece.starts_with("=="))) {
    op = piece.substr(0, 2);
    removed = 2;
  } else if (piece.starts_with('>') || piece.starts_with('<')) {
    op = piece.substr(0, 1);
    removed = 1;
  } else if (piece.starts_with('=')) {
    op = "==";
    removed = 1;
  } else if (piece.starts_with('~')) {
    range = Range::Tilde;
    removed = 1;
  } else {
    range = Range::Caret;
    removed = piece.starts_with('^') ? 1 : 0;
  }
  const std::string_view rest = trim_unicode(piece.substr(removed));
  const auto version = parse_version(rest);
  if (!version)
    return std::nullopt;
  if (range == Range::None) {
    return std::vector{
        Comparison{std::string(kVersionVariable), std::string(op), std::string(rest)}};
  }
  const auto upper = range == Range::Caret ? caret_upper(*version) : tilde_upper(*version);
  if (!upper)
    return std::nullopt;
  return std::vector{Comparison{std::string(kVersionVariable), ">=", join_version(*version)},
                     Comparison{std::string(kVersionVariable), "<", *upper}};
}

std::expected<std::vector<std::vector<Comparison>>, ConditionError>
requirement_comparisons(std::string_view requirement) {
  const auto fail = [&] {
    return std::unexpected(
        ConditionError{ConditionError::Kind::InvalidHoudiniReq, std::string(requirement)});
  };
  std::string_view rest = trim_unicode(requirement);
  if (rest.empty())
    return fail();
  std::vector<std::vector<Comparison>> pieces;
  for (;;) {
    const std::size_t comma = rest.find(',');
    const std::string_view piece = trim_unicode(rest.substr(0, comma));
    if (piece.empty())
      return fail();
    auto comparisons = parse_comparator(piece);
    if (!comparisons)
      return fail();
    pieces.push_back(std::move(*comparisons));
    if (comma == std::string_view::npos)
      return pieces;
    rest.remove_prefix(comma + 1);
  }
}

std::expected<std::string, ConditionError>
compile_houdini_requirement(std::string_view requirement) {
  auto comparisons = requirement_comparisons(requirement);
  if (!comparisons)
    return std::unexpected(std::move(comparisons.error()));
  std::vector<std::string> pieces;
  for (const auto& piece : *comparisons) {
    std::string joined;
    for (const auto& comparison : piece) {
      if (!joined.empty())
        joined += " and ";
      joined += comparison.to_string();
    }
    pieces.push_back(std::move(joined));
  }
  if (pieces.size() == 1)
    return std::move(pieces.front());
  return fmt::format("({})", fmt::join(pieces, " and "));
}

std::expected<HoudiniRange, ConditionError> parse_houdini_range(std::string text) {
  if (auto compiled = compile_houdini_requirement(text); !compiled) {
    return std::unexpected(std::move(compiled.error()));
  }
  return HoudiniRange(std::move(text));
}

std::string compile_validated_houdini_requirement(const HoudiniRange& range) {
  auto compiled = compile_houdini_requirement(range.text());
  if (!compiled)
    base::panic("HoudiniRange validated at parse time");
  return std::move(*compiled);
}

std::optional<std::string> houdini_req_lower_bound(std::string_view requirement) {
  std::string_view rest = trim_unicode(requirement);
  if (rest.empty())
    return std::nullopt;
  for (;;) {
    const std::size_t comma = rest.find(',');
    std::string_view part = trim_unicode(rest.substr(0, comma));
    if (!part.empty() && !part.starts_with('<')) {
      std::size_t removed = 0;
      if (part.starts_with(">=") || part.starts_with("==")) {
        removed = 2;
      } else if (part.starts_with('>') || part.starts_with('^') || part.starts_with('~')) {
        removed = 1;
      } else if (part.starts_with('=')) {
        // An exact requirement admits that version, and it compiles as one.
        removed = 1;
      }
      std::string_view candidate = removed ? trim_unicode(part.substr(removed)) : part;
      if (parse_version(candidate))
        return std::string(candidate);
    }
    if (comma == std::string_view::npos)
      break;
    rest.remove_prefix(comma + 1);
  }
  return std::nullopt;
}

std::optional<std::string> compat_houdini_lower_bound(const HoudiniRange& range) {
  return houdini_req_lower_bound(range.text());
}

} // namespace zel::package
