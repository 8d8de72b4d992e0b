#include "desktop/packages/houdini_compat.hpp"

#include <optional>
#include <vector>

#include "base/semver/requirement.hpp"
#include "desktop/houdini/houdini_version_rules.hpp"

namespace desktop::packages {

bool houdini_version_satisfies(std::string_view houdini_version, std::string_view requirement) {
  std::vector<std::uint64_t> numbers;
  for (std::size_t start = 0;;) {
    const auto dot = houdini_version.find('.', start);
    if (auto number =
            houdini::houdini_version_component(houdini_version.substr(start, dot - start)))
      numbers.push_back(*number);
    if (dot == std::string_view::npos)
      break;
    start = dot + 1;
  }
  if (numbers.empty())
    return false;
  numbers.resize(std::max<std::size_t>(numbers.size(), 3), 0);

  const std::vector<std::string> bounds = houdini::parse_version_bounds(requirement);
  if (bounds.empty())
    return true;
  std::string joined;
  for (const auto& bound : bounds)
    joined += (joined.empty() ? "" : ",") + bound;
  const auto req = base::semver::VersionReq::parse(joined);
  if (!req)
    return false;
  base::semver::Version version;
  version.major = numbers[0];
  version.minor = numbers[1];
  version.patch = numbers[2];
  return req->matches(version);
}

} // namespace desktop::packages
