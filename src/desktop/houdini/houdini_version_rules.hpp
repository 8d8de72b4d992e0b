// Rules on Houdini version texts shared by the package, preparation and launch commands:
// compatibility bounds, major numbers of installations, precise builds versus prefixes.
#pragma once

#include "base/log/log.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace desktop::houdini {

// One part of a comma-separated bound list, as ">=20.5.0": the operator (">=", "<=", "<",
// "=", ">" or none) and the version filled up to three parts. None for a blank part.
std::optional<std::string> parse_version_bound(std::string_view part);
// Every bound of a comma-separated list, in order.
std::vector<std::string> parse_version_bounds(std::string_view list);

// What the major-number rule reads of a discovered installation.
struct HoudiniInstallationFacts {
  std::string_view version; // "20.5.410"
  bool is_valid = false;
};

// The major number of a valid installation (the decimal text before the first '.'); none for
// an invalid installation or a major that is not a plain unsigned 64-bit number.
std::optional<std::uint64_t> next_houdini_major(const HoudiniInstallationFacts& installation);
// The majors of a list, in list order; the caller sorts and de-duplicates.
std::vector<std::uint64_t> houdini_majors(std::span<const HoudiniInstallationFacts> installations);

// One '.'-separated part of a Houdini version as a number: decimal digits with an optional
// leading '+'; none for an empty part or any other text.
std::optional<std::uint64_t> houdini_version_component(std::string_view piece);

// Three or more '.'-separated parts, empty ones counted: a precise build ("20..5" counts).
bool is_precise_houdini_version(std::string_view version);

// Logs at debug that a prefix-only pin falls back to a direct download.
void log_prefix_only_fallback(std::string_view version);

// Keeps the SideFX Launcher route value for a precise pin; drops it (with a debug record)
// for a prefix-only one.
template <typename T>
std::optional<T> log_prefix_only_houdini_version(std::string_view version,
                                                 std::optional<T> launcher_value) {
  if (!launcher_value || is_precise_houdini_version(version))
    return launcher_value;
  log_prefix_only_fallback(version);
  return std::nullopt;
}

} // namespace desktop::houdini
