// Semantic versions (semver.org 2.0.0): the strict text form and the precedence order, in
// which build metadata plays no part and a pre-release sorts before its release.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace base::semver {

struct Version {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  // Dot-separated identifiers after "-"; empty for a release.
  std::vector<std::string> pre_release;
  std::string build;

  // None unless the text is exactly a semantic version.
  static std::optional<Version> parse(std::string_view text);

  std::string to_string() const;

  // Precedence; versions that differ only in build metadata compare equal.
  std::strong_ordering operator<=>(const Version& other) const;
  bool operator==(const Version& other) const { return (*this <=> other) == 0; }
};

} // namespace base::semver
