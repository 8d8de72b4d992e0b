#include "desktop/houdini/builds.hpp"

#include <algorithm>
#include <charconv>

#include <fmt/core.h>

namespace desktop::houdini {
namespace {

std::vector<std::string_view> split_dots(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const auto dot = text.find('.', start);
    parts.push_back(text.substr(start, dot - start));
    if (dot == std::string_view::npos)
      return parts;
    start = dot + 1;
  }
}

std::uint32_t parse_u32(std::string_view part) {
  if (!part.empty() && part.front() == '+')
    part.remove_prefix(1);
  std::uint32_t value = 0;
  const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
  if (part.empty() || ec != std::errc() || end != part.data() + part.size())
    return 0;
  return value;
}

int release_rank(const std::string& release) {
  if (release == "gold")
    return 0;
  if (release == "daily")
    return 1;
  return 2;
}

std::string joined(const std::vector<std::string>& keys) {
  std::string out;
  for (const auto& key : keys)
    out += (out.empty() ? "" : ", ") + key;
  return out;
}

} // namespace

std::pair<std::uint32_t, std::uint32_t> parse_build_major_minor(std::string_view build) {
  const auto parts = split_dots(build);
  return {parse_u32(parts[0]), parts.size() > 1 ? parse_u32(parts[1]) : 0};
}

bool compare_builds(const SideFxBuild& a, const SideFxBuild& b) {
  const auto ka = parse_build_major_minor(a.build);
  const auto kb = parse_build_major_minor(b.build);
  if (ka != kb)
    return ka > kb;
  return release_rank(a.release) < release_rank(b.release);
}

std::vector<SideFxBuild> sorted_builds(std::vector<SideFxBuild> builds) {
  std::ranges::stable_sort(builds, compare_builds);
  return builds;
}

BuildLookup resolve_build(const SideFxBuildsResponse& catalogue, std::string_view requested) {
  const auto parts = split_dots(requested);
  const bool full = parts.size() >= 3;
  const std::string wanted =
      full ? fmt::format("{}.{}", parts[0], parts[1]) : std::string(requested);

  std::vector<std::string> keys;
  for (const auto& [key, group] : catalogue.versions)
    keys.push_back(key);
  std::ranges::sort(keys);

  const SideFxVersionGroup* series = nullptr;
  std::string version_key;
  if (auto it = catalogue.versions.find(wanted); it != catalogue.versions.end()) {
    series = &it->second;
    version_key = it->first;
  } else {
    // The byte-smallest series under the wanted prefix: keys are sorted already.
    for (const auto& key : keys) {
      if (key.starts_with(wanted + ".")) {
        series = &catalogue.versions.at(key);
        version_key = key;
        break;
      }
    }
  }
  if (series == nullptr)
    return SeriesNotListed{wanted, std::move(keys)};

  auto ordered = sorted_builds(series->builds);
  if (!full) {
    for (const auto& build : ordered)
      if (build.release == "gold")
        return BuildFound{version_key, build};
    return NoProductionBuild{version_key, std::move(ordered)};
  }
  const std::string wanted_build =
      std::string(requested.substr(parts[0].size() + parts[1].size() + 2));
  for (const auto& build : series->builds)
    if (build.build == wanted_build)
      return BuildFound{version_key, build};
  for (const auto& build : series->builds)
    if (build.build == parts[2])
      return BuildFound{version_key, build};
  return BuildNotListed{wanted_build, version_key, std::move(ordered)};
}

AppError build_lookup_error(const BuildLookup& lookup, std::string_view requested) {
  return std::visit(
      [&](const auto& outcome) -> AppError {
        using T = std::decay_t<decltype(outcome)>;
        if constexpr (std::is_same_v<T, BuildFound>) {
          return AppError{ErrorCode::InternalError, "build_lookup_error called on Found outcome",
                          std::nullopt};
        } else if constexpr (std::is_same_v<T, SeriesNotListed>) {
          const std::string list =
              outcome.available_keys.empty() ? "<none>" : joined(outcome.available_keys);
          return AppError{ErrorCode::HoudiniError,
                          fmt::format("SideFX has no builds listed for Houdini {} (available "
                                      "series: {})",
                                      outcome.wanted_key, list),
                          std::nullopt};
        } else if constexpr (std::is_same_v<T, BuildNotListed>) {
          return AppError{
              ErrorCode::HoudiniError,
              fmt::format("Houdini {} build {} is no longer available from SideFX",
                          outcome.version_key, outcome.requested_build),
              std::nullopt,
              HoudiniBuildUnavailable{std::string(requested), outcome.version_key, outcome.builds}};
        } else {
          return AppError{
              ErrorCode::HoudiniError,
              fmt::format("Houdini {} has no production (gold) builds; pick a "
                          "specific daily build",
                          outcome.version_key),
              std::nullopt,
              HoudiniBuildUnavailable{std::string(requested), outcome.version_key, outcome.builds}};
        }
      },
      lookup);
}

} // namespace desktop::houdini
