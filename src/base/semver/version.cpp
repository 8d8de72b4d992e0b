#include "base/semver/version.hpp"

#include <charconv>

namespace base::semver {
namespace {

bool all_digits(std::string_view s) {
  if (s.empty())
    return false;
  for (const char c : s) {
    if (c < '0' || c > '9')
      return false;
  }
  return true;
}

bool identifier_chars(std::string_view s) {
  if (s.empty())
    return false;
  for (const char c : s) {
    const bool ok =
        (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
    if (!ok)
      return false;
  }
  return true;
}

std::optional<std::uint64_t> numeric(std::string_view s) {
  if (!all_digits(s) || (s.size() > 1 && s.front() == '0'))
    return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (error != std::errc() || end != s.data() + s.size())
    return std::nullopt;
  return value;
}

std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const auto end = text.find(separator, start);
    parts.push_back(text.substr(start, end - start));
    if (end == std::string_view::npos)
      return parts;
    start = end + 1;
  }
}

} // namespace

std::optional<Version> Version::parse(std::string_view text) {
  Version v;
  if (const auto plus = text.find('+'); plus != std::string_view::npos) {
    v.build = std::string(text.substr(plus + 1));
    for (const auto part : split(v.build, '.')) {
      if (!identifier_chars(part))
        return std::nullopt;
    }
    text = text.substr(0, plus);
  }
  if (const auto dash = text.find('-'); dash != std::string_view::npos) {
    for (const auto part : split(text.substr(dash + 1), '.')) {
      if (!identifier_chars(part) || (all_digits(part) && !numeric(part)))
        return std::nullopt;
      v.pre_release.emplace_back(part);
    }
    text = text.substr(0, dash);
  }
  const auto core = split(text, '.');
  if (core.size() != 3)
    return std::nullopt;
  const auto major = numeric(core[0]), minor = numeric(core[1]), patch = numeric(core[2]);
  if (!major || !minor || !patch)
    return std::nullopt;
  v.major = *major;
  v.minor = *minor;
  v.patch = *patch;
  return v;
}

std::string Version::to_string() const {
  std::string out =
      std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
  for (std::size_t i = 0; i < pre_release.size(); ++i)
    out += (i == 0 ? "-" : ".") + pre_release[i];
  if (!build.empty())
    out += "+" + build;
  return out;
}

std::strong_ordering Version::operator<=>(const Version& other) const {
  if (auto c = major <=> other.major; c != 0)
    return c;
  if (auto c = minor <=> other.minor; c != 0)
    return c;
  if (auto c = patch <=> other.patch; c != 0)
    return c;
  if (pre_release.empty() || other.pre_release.empty())
    return other.pre_release.size() == pre_release.size()
               ? std::strong_ordering::equal
               : (pre_release.empty() ? std::strong_ordering::greater : std::strong_ordering::less);
  for (std::size_t i = 0; i < pre_release.size() && i < other.pre_release.size(); ++i) {
    const auto& a = pre_release[i];
    const auto& b = other.pre_release[i];
    const bool an = all_digits(a), bn = all_digits(b);
    if (an && bn) {
      if (auto c = a.size() <=> b.size(); c != 0)
        return c;
      if (auto c = a <=> b; c != 0)
        return c;
    } else if (an != bn) {
      return an ? std::strong_ordering::less : std::strong_ordering::greater;
    } else if (auto c = a <=> b; c != 0) {
      return c;
    }
  }
  return pre_release.size() <=> other.pre_release.size();
}

} // namespace base::semver
