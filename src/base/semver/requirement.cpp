#include "base/semver/requirement.hpp"

#include <charconv>

namespace base::semver {
namespace {

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && is_blank(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back()))
    text.remove_suffix(1);
  return text;
}

bool is_wildcard(std::string_view part) {
  return part == "*" || part == "x" || part == "X";
}

std::optional<std::uint64_t> number(std::string_view part) {
  if (part.empty() || (part.size() > 1 && part.front() == '0'))
    return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
  if (error != std::errc() || end != part.data() + part.size())
    return std::nullopt;
  return value;
}

// The operator at the start of `text`, consumed; Caret when there is none.
std::pair<Comparator::Op, bool> take_operator(std::string_view& text) {
  using Op = Comparator::Op;
  constexpr std::pair<std::string_view, Op> kOps[] = {
      {">=", Op::GreaterEq}, {"<=", Op::LessEq}, {">", Op::Greater}, {"<", Op::Less},
      {"=", Op::Exact},      {"~", Op::Tilde},   {"^", Op::Caret},
  };
  for (const auto& [token, op] : kOps) {
    if (text.starts_with(token)) {
      text.remove_prefix(token.size());
      return {op, true};
    }
  }
  return {Op::Caret, false};
}

std::optional<Comparator> parse_comparator(std::string_view text) {
  text = trim(text);
  auto [op, explicit_op] = take_operator(text);
  text = trim(text);
  if (text.empty())
    return std::nullopt;

  Comparator c;
  c.op = op;
  std::string_view core = text;
  std::string_view pre;
  if (const auto dash = text.find('-'); dash != std::string_view::npos) {
    core = text.substr(0, dash);
    pre = text.substr(dash + 1);
  }
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const auto dot = core.find('.', start);
    parts.push_back(core.substr(start, dot - start));
    if (dot == std::string_view::npos)
      break;
    start = dot + 1;
  }
  if (parts.size() > 3)
    return std::nullopt;

  // A wildcard ends the version: what follows it must be a wildcard too.
  std::size_t given = parts.size();
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (is_wildcard(parts[i])) {
      for (std::size_t j = i + 1; j < parts.size(); ++j) {
        if (!is_wildcard(parts[j]))
          return std::nullopt;
      }
      given = i;
      break;
    }
  }
  if (given < parts.size()) {
    if (explicit_op && op != Comparator::Op::Exact)
      return std::nullopt;
    if (!pre.empty() || text.find('-') != std::string_view::npos)
      return std::nullopt;
    c.op = Comparator::Op::Wildcard;
  }
  std::optional<std::uint64_t> values[3];
  for (std::size_t i = 0; i < given; ++i) {
    values[i] = number(parts[i]);
    if (!values[i])
      return std::nullopt;
  }
  if (given == 0) {
    c.any = true;
  } else {
    c.major = *values[0];
    c.minor = values[1];
    c.patch = values[2];
  }
  if (text.find('-') != std::string_view::npos) {
    if (!c.patch)
      return std::nullopt;
    std::size_t start = 0;
    for (;;) {
      const auto dot = pre.find('.', start);
      const std::string_view id = pre.substr(start, dot - start);
      if (id.empty())
        return std::nullopt;
      for (char ch : id) {
        const bool ok = (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'z') ||
                        (ch >= 'A' && ch <= 'Z') || ch == '-';
        if (!ok)
          return std::nullopt;
      }
      c.pre_release.emplace_back(id);
      if (dot == std::string_view::npos)
        break;
      start = dot + 1;
    }
  }
  return c;
}

// Pre-release precedence alone: an empty pre-release is above every other.
std::strong_ordering compare_pre(const std::vector<std::string>& a,
                                 const std::vector<std::string>& b) {
  Version va, vb;
  va.pre_release = a;
  vb.pre_release = b;
  return va <=> vb;
}

bool matches_exact(const Comparator& c, const Version& v) {
  if (v.major != c.major)
    return false;
  if (c.minor && v.minor != *c.minor)
    return false;
  if (c.patch && v.patch != *c.patch)
    return false;
  return compare_pre(v.pre_release, c.pre_release) == 0;
}

bool matches_greater(const Comparator& c, const Version& v) {
  if (v.major != c.major)
    return v.major > c.major;
  if (!c.minor)
    return false;
  if (v.minor != *c.minor)
    return v.minor > *c.minor;
  if (!c.patch)
    return false;
  if (v.patch != *c.patch)
    return v.patch > *c.patch;
  return compare_pre(v.pre_release, c.pre_release) > 0;
}

bool matches_less(const Comparator& c, const Version& v) {
  if (v.major != c.major)
    return v.major < c.major;
  if (!c.minor)
    return false;
  if (v.minor != *c.minor)
    return v.minor < *c.minor;
  if (!c.patch)
    return false;
  if (v.patch != *c.patch)
    return v.patch < *c.patch;
  return compare_pre(v.pre_release, c.pre_release) < 0;
}

bool matches_tilde(const Comparator& c, const Version& v) {
  if (v.major != c.major)
    return false;
  if (c.minor && v.minor != *c.minor)
    return false;
  if (c.patch && v.patch != *c.patch)
    return v.patch > *c.patch;
  return compare_pre(v.pre_release, c.pre_release) >= 0;
}

bool matches_caret(const Comparator& c, const Version& v) {
  if (v.major != c.major)
    return false;
  if (!c.minor)
    return true;
  const std::uint64_t minor = *c.minor;
  if (!c.patch)
    return c.major > 0 ? v.minor >= minor : v.minor == minor;
  const std::uint64_t patch = *c.patch;
  if (c.major > 0) {
    if (v.minor != minor)
      return v.minor > minor;
    if (v.patch != patch)
      return v.patch > patch;
  } else if (minor > 0) {
    if (v.minor != minor)
      return false;
    if (v.patch != patch)
      return v.patch > patch;
  } else if (v.minor != minor || v.patch != patch) {
    return false;
  }
  return compare_pre(v.pre_release, c.pre_release) >= 0;
}

// Build identifiers: numeric ones by value and below alphanumeric ones, these by bytes; a
// shorter list that is a prefix of the other is lower.
std::strong_ordering compare_build(std::string_view a, std::string_view b) {
  if (a.empty() || b.empty())
    return !a.empty() <=> !b.empty();
  std::size_t i = 0, j = 0;
  for (;;) {
    const auto ea = a.find('.', i), eb = b.find('.', j);
    const std::string_view ia = a.substr(i, ea - i), ib = b.substr(j, eb - j);
    const bool na = !ia.empty() && ia.find_first_not_of("0123456789") == std::string_view::npos;
    const bool nb = !ib.empty() && ib.find_first_not_of("0123456789") == std::string_view::npos;
    std::strong_ordering order = std::strong_ordering::equal;
    if (na && nb) {
      const auto sa = ia.substr(std::min(ia.find_first_not_of('0'), ia.size()));
      const auto sb = ib.substr(std::min(ib.find_first_not_of('0'), ib.size()));
      order = sa.size() != sb.size() ? sa.size() <=> sb.size() : sa.compare(sb) <=> 0;
      if (order == 0)
        order = ia.size() <=> ib.size();
    } else if (na != nb) {
      order = na ? std::strong_ordering::less : std::strong_ordering::greater;
    } else {
      order = ia.compare(ib) <=> 0;
    }
    if (order != 0)
      return order;
    if (ea == std::string_view::npos || eb == std::string_view::npos)
      return (ea != std::string_view::npos) <=> (eb != std::string_view::npos);
    i = ea + 1;
    j = eb + 1;
  }
}

} // namespace

bool Comparator::matches(const Version& version) const {
  if (any)
    return true;
  switch (op) {
  case Op::Exact:
  case Op::Wildcard: return matches_exact(*this, version);
  case Op::Greater: return matches_greater(*this, version);
  case Op::GreaterEq: return matches_exact(*this, version) || matches_greater(*this, version);
  case Op::Less: return matches_less(*this, version);
  case Op::LessEq: return matches_exact(*this, version) || matches_less(*this, version);
  case Op::Tilde: return matches_tilde(*this, version);
  case Op::Caret: return matches_caret(*this, version);
  }
  return false;
}

std::optional<VersionReq> VersionReq::parse(std::string_view text) {
  VersionReq req;
  if (trim(text) == "*")
    return req;
  for (std::size_t start = 0;;) {
    const auto comma = text.find(',', start);
    auto comparator = parse_comparator(text.substr(start, comma - start));
    if (!comparator)
      return std::nullopt;
    req.comparators_.push_back(std::move(*comparator));
    if (comma == std::string_view::npos)
      break;
    start = comma + 1;
  }
  return req;
}

bool VersionReq::matches(const Version& version) const {
  for (const Comparator& c : comparators_) {
    if (!c.matches(version))
      return false;
  }
  if (version.pre_release.empty())
    return true;
  for (const Comparator& c : comparators_) {
    if (c.major == version.major && c.minor == version.minor && c.patch == version.patch &&
        !c.pre_release.empty())
      return true;
  }
  return false;
}

std::strong_ordering compare_with_build(const Version& a, const Version& b) {
  if (const auto order = a <=> b; order != 0)
    return order;
  return compare_build(a.build, b.build);
}

} // namespace base::semver
