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

// Where packs write their archives and what they are called. No pack carries the archives of
// earlier ones: the folder of this pack and the manifest's output folder are never packed (nor
// does the Release, which writes elsewhere, carry what `zel pack` left there), and neither is a
// file anywhere in the package folder named as one of this package's archives:
// `archive_prefix` ("acme-p-") followed by a version (a semantic one, or `version`, this
// pack's), an optional "-{platform id}", and ".zip". Each file left out so is named in a
// warning.
struct ArchiveOutput {
  std::vector<std::filesystem::path> folders;
  std::string archive_prefix;
  std::string version;
};

// Whether `name` (a file name) is one of the package's archive names, as `ArchiveOutput` says.
bool is_own_archive_name(std::string_view name, const ArchiveOutput& output);

// Every file to pack, in walk order. Links are not followed: a link to a file is packed under
// its own name with the target's bytes, but only when the target lies in the package folder
// and would be packed itself (not ignored, not left out by `[stage]`, not an archive of the
// package); a broken link, a link to a folder or to anything but a regular file is passed over
// with a warning. A packed name that is not valid UTF-8 is packed under its lossy form, with a
// warning that shows its bytes.
std::expected<std::vector<PackedFile>, PackError>
walk_package_tree(const std::filesystem::path& package_dir, const IgnoreRules& ignore,
                  const StageFilter& filter, const std::optional<ArchiveOutput>& output = {});

} // namespace zel::core
