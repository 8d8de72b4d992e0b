// Which files of a package folder are packed, and under which archive names: the ignore
// rules first, then the manifest's `[stage]` patterns and the place rules of the target
// platform. The walk lists the folder depth first, in the file system's order.
#pragma once

#include "zel/core/error/pack_error.hpp"
#include "zel/core/pack/glob.hpp"
#include "zel/core/pack/ignore_rules.hpp"
#include "zel/package/stage.hpp"

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zel::core {

struct PlaceMatcher {
  Glob pattern;
  std::string dest; // empty with `dest_is_folder`: the top of the archive
  bool dest_is_folder = false;
};

struct StageFilter {
  std::vector<Glob> include;
  std::vector<Glob> exclude;
  std::vector<PlaceMatcher> place; // the target platform's rules, in file order
  std::vector<Glob> other_sources; // the `from` patterns of every other platform
};

struct PackedFile {
  std::filesystem::path source; // the file in the package folder
  std::string name;             // its archive name before any prefix, '/'-separated
};

// Without a platform every per-platform table is passed over. `GlobPattern` for the first
// pattern that does not compile, on any platform.
std::expected<StageFilter, PackError> build_stage_filter(const package::StageConfig& stage,
                                                         std::optional<std::string_view> platform);

// The archive name of a kept file, or none when the filter leaves it out.
std::optional<std::string> map_archive_path(const StageFilter& filter, std::string_view name);

// Every file to pack, in walk order. Links are not followed: a link to a file is packed under
// its own name, a broken link or a link to a folder is passed over with a warning.
std::expected<std::vector<PackedFile>, PackError>
walk_package_tree(const std::filesystem::path& package_dir, const IgnoreRules& ignore,
                  const StageFilter& filter);

} // namespace zel::core
