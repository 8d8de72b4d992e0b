// The `[stage]` section of a manifest: how a package's working folder becomes a packable
// package (output folder, prepack steps, content patterns, per-platform place rules, build
// profiles), the layering of a build profile onto it, and package-relative slash paths.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/codec/descriptor.hpp"
#include "base/codec/ordered_map.hpp"
#include "base/toml/read_error.hpp"
#include "base/toml/toml_value.hpp"

namespace base::codec {
class Source;
class Sink;
} // namespace base::codec

namespace zel::package {

struct PlaceRule {
  std::string from; // a pattern of package files, relative to the package root
  std::string to;   // the destination inside the packed package

  friend bool operator==(const PlaceRule&, const PlaceRule&) = default;
};

struct StagePlatformRules {
  std::vector<PlaceRule> place{};

  friend bool operator==(const StagePlatformRules&, const StagePlatformRules&) = default;
};

// Keyed by platform identifier, kept as written and never checked.
using PlatformStaging = base::codec::OrderedMap<StagePlatformRules>;

struct StageProfileRules {
  std::vector<std::string> prepack{}; // replaces the base list when not empty
  std::vector<std::string> include{}; // appended to the base
  std::vector<std::string> exclude{}; // appended to the base
  PlatformStaging platform{};         // rules appended to the base, platform by platform

  friend bool operator==(const StageProfileRules&, const StageProfileRules&) = default;
};

using ProfileStaging = base::codec::OrderedMap<StageProfileRules>;

struct StageConfig {
  std::optional<std::string> output_dir{};
  std::vector<std::string> prepack{}; // names of `[scripts]` entries
  std::vector<std::string> include{};
  std::vector<std::string> exclude{};
  PlatformStaging platform{};
  ProfileStaging profile{};

  friend bool operator==(const StageConfig&, const StageConfig&) = default;
};

// All closed. The two maps of `[stage]` are read from a copy of their value, so an error
// inside them is reported at the whole map.
const base::codec::RecordDesc& describe(base::codec::Tag<PlaceRule>);
const base::codec::RecordDesc& describe(base::codec::Tag<StagePlatformRules>);
const base::codec::RecordDesc& describe(base::codec::Tag<StageProfileRules>);
const base::codec::RecordDesc& describe(base::codec::Tag<StageConfig>);

// The base with the profile `name` (exact match) layered on; the result holds no profiles.
// A name no profile has gives the base without its profiles.
StageConfig apply_stage_profile(const StageConfig& stage, std::string_view name);

// The named components of a path joined by "/": roots, prefixes, "." and ".." are dropped,
// not resolved; parts that are not valid Unicode become U+FFFD.
std::string path_to_slash_string(const std::filesystem::path& path);

} // namespace zel::package
