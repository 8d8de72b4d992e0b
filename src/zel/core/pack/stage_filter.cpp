#include "zel/core/pack/stage_filter.hpp"

#include "base/log/log.hpp"
#include "platform/fs/directory.hpp"

#include <fmt/format.h>

namespace zel::core {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTarget = "zel_core::packer::stage_filter";

std::expected<Glob, PackError> compile(std::string_view pattern) {
  auto glob = Glob::compile(pattern);
  if (!glob)
    return std::unexpected(PackError::GlobPattern{std::move(glob.error())});
  return std::move(*glob);
}

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// "." and "./" are the top; a trailing '/' makes a folder; anything else names a file.
PlaceMatcher place_matcher(Glob pattern, std::string_view to) {
  while (!to.empty() && is_space(to.front()))
    to.remove_prefix(1);
  while (!to.empty() && is_space(to.back()))
    to.remove_suffix(1);
  if (to == "." || to == "./")
    return {std::move(pattern), {}, true};
  if (to.ends_with('/')) {
    while (to.ends_with('/'))
      to.remove_suffix(1);
    return {std::move(pattern), std::string(to), true};
  }
  return {std::move(pattern), std::string(to), false};
}

bool any_matches(const std::vector<Glob>& globs, std::string_view name) {
  for (const Glob& glob : globs)
    if (glob.matches(name))
      return true;
  return false;
}

// Whether `path` (made canonical) is `folder` (canonical) or lies below it.
bool lies_within(const fs::path& path, const fs::path& folder) {
  auto inner = path.begin();
  for (auto outer = folder.begin(); outer != folder.end(); ++outer, ++inner)
    if (inner == path.end() || *inner != *outer)
      return false;
  return true;
}

struct Walker {
  const fs::path& root;
  const IgnoreRules& ignore;
  const StageFilter& filter;
  std::vector<PackedFile> out;
  // The package folder with its links resolved, which a linked file must lie within.
  fs::path canonical_root = {};

  PackError walk_error(const fs::path& where, std::error_code code) const {
    return PackError::Io{{"walk package source tree", root,
                          base::fs::IoError::other(
                              fmt::format("IO error for operation on {}: {}",
                                          base::text::path_to_utf8_lossy(where), code.message()))}};
  }

  void keep(fs::path source, const std::string& relative) {
    if (auto name = map_archive_path(filter, relative))
      out.push_back({std::move(source), std::move(*name)});
  }

  std::expected<void, PackError> walk(const fs::path& dir, const std::string& relative) {
    auto entries = platform::fs::list_dir(dir);
    if (!entries)
      return std::unexpected(walk_error(entries.error().path, entries.error().code));
    for (const platform::fs::DirEntry& entry : *entries) {
      using Kind = platform::fs::DirEntry::Kind;
      fs::path path = dir / entry.name;
      const std::string name = package::path_to_slash_string(fs::path(entry.name));
      const std::string child = relative.empty() ? name : relative + "/" + name;
      const bool is_dir = entry.kind == Kind::Directory;
      if (!ignore.is_ignored(child, is_dir)) {
        if (entry.kind == Kind::Link) {
          keep_link(path, child);
        } else if (entry.kind == Kind::Other) {
          std::error_code ec;
          if (fs::symlink_status(path, ec).type() == fs::file_type::regular)
            keep(path, child);
        }
      }
      if (is_dir)
        if (auto walked = walk(path, child); !walked)
          return walked;
    }
    return {};
  }

  void keep_link(const fs::path& path, const std::string& relative) {
    std::error_code ec;
    const fs::file_status target = fs::status(path, ec);
    if (ec || !fs::exists(target)) {
      base::log::warn(
          kTarget, "Skipping broken symlink {}: {}", relative,
          (ec ? ec : std::make_error_code(std::errc::no_such_file_or_directory)).message());
    } else if (fs::is_directory(target)) {
      base::log::warn(kTarget,
                      "Skipping symlinked directory {} — its contents will not be packed. "
                      "Replace it with a real directory if the package needs them.",
                      relative);
    } else if (!fs::is_regular_file(target)) {
      // A device or a pipe would be read without end.
      base::log::warn(kTarget, "Skipping symlink {}: it does not lead to a regular file", relative);
    } else if (const fs::path resolved = fs::canonical(path, ec);
               ec || !lies_within(resolved, canonical_root)) {
      // A release carries the package's own files only, never one the link reaches
      // elsewhere on the machine (a key, a password store).
      base::log::warn(kTarget,
                      "Skipping symlink {}: it leads outside the package folder, to {}. Copy the "
                      "file into the package if the package needs it.",
                      relative, base::text::path_to_utf8_lossy(ec ? path : resolved));
    } else {
      keep(path, relative);
    }
  }
};

} // namespace

std::expected<StageFilter, PackError> build_stage_filter(const package::StageConfig& stage,
                                                         std::optional<std::string_view> platform) {
  StageFilter filter;
  for (const std::string& pattern : stage.include) {
    auto glob = compile(pattern);
    if (!glob)
      return std::unexpected(std::move(glob.error()));
    filter.include.push_back(std::move(*glob));
  }
  for (const std::string& pattern : stage.exclude) {
    auto glob = compile(pattern);
    if (!glob)
      return std::unexpected(std::move(glob.error()));
    filter.exclude.push_back(std::move(*glob));
  }
  if (!platform)
    return filter;
  for (const auto& [id, rules] : stage.platform) {
    for (const package::PlaceRule& rule : rules.place) {
      auto glob = compile(rule.from);
      if (!glob)
        return std::unexpected(std::move(glob.error()));
      if (id == *platform)
        filter.place.push_back(place_matcher(std::move(*glob), rule.to));
      else
        filter.other_sources.push_back(std::move(*glob));
    }
  }
  return filter;
}

std::optional<std::string> map_archive_path(const StageFilter& filter, std::string_view name) {
  if (any_matches(filter.exclude, name))
    return std::nullopt;
  for (const PlaceMatcher& place : filter.place) {
    if (!place.pattern.matches(name))
      continue;
    if (!place.dest_is_folder)
      return place.dest;
    const std::size_t slash = name.rfind('/');
    const std::string_view last = slash == std::string_view::npos ? name : name.substr(slash + 1);
    return place.dest.empty() ? std::string(last) : place.dest + "/" + std::string(last);
  }
  if (any_matches(filter.other_sources, name))
    return std::nullopt;
  if (!filter.include.empty() && !any_matches(filter.include, name))
    return std::nullopt;
  return std::string(name);
}

std::expected<std::vector<PackedFile>, PackError> walk_package_tree(const fs::path& package_dir,
                                                                    const IgnoreRules& ignore,
                                                                    const StageFilter& filter) {
  Walker walker{package_dir, ignore, filter, {}};
  std::error_code ec;
  walker.canonical_root = fs::canonical(package_dir, ec);
  if (ec)
    return std::unexpected(walker.walk_error(package_dir, ec));
  if (auto walked = walker.walk(package_dir, {}); !walked)
    return std::unexpected(std::move(walked.error()));
  return std::move(walker.out);
}

} // namespace zel::core
