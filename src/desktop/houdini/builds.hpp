// SideFX's build catalogue: the front-end's listing, and the resolution of a project's Houdini
// version (a full "21.0.440" or a prefix "21.0", "21") to exactly one build, or the reason it
// cannot be had.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "desktop/records/app_error.hpp"
#include "desktop/records/sidefx_build.hpp"

namespace desktop::houdini {

struct BuildFound {
  std::string version_key; // the catalogue's key of the chosen series
  SideFxBuild build;
};
struct SeriesNotListed {
  std::string wanted_key;
  std::vector<std::string> available_keys; // sorted by bytes
};
struct BuildNotListed {
  std::string requested_build;
  std::string version_key;
  std::vector<SideFxBuild> builds; // resolver order
};
struct NoProductionBuild {
  std::string version_key;
  std::vector<SideFxBuild> builds; // resolver order
};
using BuildLookup = std::variant<BuildFound, SeriesNotListed, BuildNotListed, NoProductionBuild>;

// The first two dot-separated numbers of a build text; a part that is missing or not an
// unsigned 32-bit number counts as 0.
std::pair<std::uint32_t, std::uint32_t> parse_build_major_minor(std::string_view build);
// Whether `a` comes before `b`: higher numbers first, then "gold", then "daily", then others.
bool compare_builds(const SideFxBuild& a, const SideFxBuild& b);
// The builds stably sorted by compare_builds.
std::vector<SideFxBuild> sorted_builds(std::vector<SideFxBuild> builds);

BuildLookup resolve_build(const SideFxBuildsResponse& catalogue, std::string_view requested);

// houdini_error with the message (and for an unavailable build, the details) the caller
// reports for a lookup that found nothing.
AppError build_lookup_error(const BuildLookup& lookup, std::string_view requested);

} // namespace desktop::houdini
