// Version requirements in the Cargo style: comma-separated comparators (">=1.2", "<2",
// "~1.4.2", "^0.3", "1.2" as a caret, "=1.2.3", wildcards "1.*" and "*"), all of which a
// version must satisfy.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "base/semver/version.hpp"

namespace base::semver {

// One comparator: an operator and the version as written, minor and patch possibly absent.
struct Comparator {
  enum class Op { Exact, Greater, GreaterEq, Less, LessEq, Tilde, Caret, Wildcard };
  Op op = Op::Caret;
  std::uint64_t major = 0;
  std::optional<std::uint64_t> minor;
  std::optional<std::uint64_t> patch;
  std::vector<std::string> pre_release;
  bool any = false; // a lone wildcard: every version

  bool matches(const Version& version) const;
};

class VersionReq {
public:
  // None unless the whole text is one or more comparators separated by ','. White space may
  // surround each comparator and stand between an operator and its version.
  static std::optional<VersionReq> parse(std::string_view text);

  // Every comparator holds. A pre-release version matches only when some comparator names
  // the same major, minor and patch with a pre-release of its own.
  bool matches(const Version& version) const;

  const std::vector<Comparator>& comparators() const { return comparators_; }

private:
  std::vector<Comparator> comparators_;
};

// Precedence, then build metadata as the last tie-break (identifiers compared as in a
// pre-release), so that two different texts never compare equal.
std::strong_ordering compare_with_build(const Version& a, const Version& b);

} // namespace base::semver
