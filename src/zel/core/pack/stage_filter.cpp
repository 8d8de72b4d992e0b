#include "zel/core/pack/stage_filter.hpp"

#include "base/log/log.hpp"
#include "base/semver/version.hpp"
#include "base/text/utf8.hpp"
#include "platform/fs/directory.hpp"
#include "zel/package/package_platform.hpp"

#include <fmt/format.h>

#include <algorithm>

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

// The bytes of a name as text: ill-formed UTF-8 as "\xNN" per byte, so that two names the
// lossy form makes equal are told apart.
std::string escaped_name(std::string_view bytes) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size();) {
    if (auto decoded = base::text::decode_utf8_at(bytes, i)) {
      out.append(bytes.substr(i, decoded->length));
      i += decoded->length;
    } else {
      out += fmt::format("\\x{:02X}", static_cast<unsigned char>(bytes[i]));
      ++i;
    }
  }
  return out;
}

struct Walker {
  const fs::path& root;
  const IgnoreRules& ignore;
  const StageFilter& filter;
  std::vector<PackedFile> out;
  // The package folder with its links resolved, which a linked file must lie within.
  fs::path canonical_root = {};
  // The output folders below the package folder, canonical and as the walk reaches them, and
  // the names of the package's archives.
  std::vector<fs::path> canonical_outputs = {};
  std::vector<fs::path> skipped_folders = {};
  std::optional<ArchiveOutput> archives = {};

  PackError walk_error(const fs::path& where, std::error_code code) const {
    return PackError::Io{{"walk package source tree", root,
                          base::fs::IoError::other(
                              fmt::format("IO error for operation on {}: {}",
                                          base::text::path_to_utf8_lossy(where), code.message()))}};
  }

  void place_outputs(const ArchiveOutput& output) {
    archives = output;
    for (const fs::path& given : output.folders) {
      std::error_code ec;
      fs::path folder = fs::weakly_canonical(fs::absolute(given, ec), ec);
      if (!folder.has_filename()) // written with a trailing separator
        folder = folder.parent_path();
      if (ec || !lies_within(folder, canonical_root))
        continue;
      // The package folder itself: its archives at the top are left out, as always.
      const fs::path relative = folder.lexically_relative(canonical_root);
      if (relative.empty() || relative == ".")
        continue;
      canonical_outputs.push_back(folder);
      skipped_folders.push_back(root / relative);
    }
  }

  const fs::path* skipped_folder(const fs::path& path) const {
    auto found = std::ranges::find(skipped_folders, path);
    return found == skipped_folders.end() ? nullptr : &*found;
  }

  bool is_own_archive(std::string_view file_name) const {
    return archives && is_own_archive_name(file_name, *archives);
  }

  // Whether a file (canonical, within the package folder) is one the walk leaves out, or one
  // `[stage]` would leave out.
  bool left_out(const fs::path& resolved) const {
    const fs::path relative = resolved.lexically_relative(canonical_root);
    for (const fs::path& output : canonical_outputs)
      if (lies_within(resolved, output))
        return true;
    if (is_own_archive(resolved.filename().native()))
      return true;
    const std::string name = package::path_to_slash_string(relative);
    return ignore.is_ignored(name, false) || !map_archive_path(filter, name);
  }

  void keep(fs::path source, const std::string& relative, std::string_view bytes) {
    auto name = map_archive_path(filter, relative);
    if (!name)
      return;
    if (!base::text::is_valid_utf8(bytes))
      base::log::warn(kTarget,
                      "File name {} is not valid UTF-8: it is packed as {}. Rename the file if "
                      "the package needs its exact name.",
                      escaped_name(bytes), *name);
    out.push_back({std::move(source), std::move(*name)});
  }

  // `relative` is the lossy slash form the rules match; `bytes` the same path as the folder
  // names it. Below an output folder (`output`, as the walk reached it) nothing is packed.
  std::expected<void, PackError> walk(const fs::path& dir, const std::string& relative,
                                      const std::string& bytes, const fs::path* output = nullptr) {
    auto entries = platform::fs::list_dir(dir);
    if (!entries) {
      // Of a folder nothing is packed from, what cannot be read is no loss.
      if (output == nullptr && !ignore.leaves_out_all_below(relative))
        return std::unexpected(walk_error(entries.error().path, entries.error().code));
      base::log::warn(kTarget,
                      "Passing over {}: it cannot be read ({}), and nothing in it is packed.",
                      relative, entries.error().code.message());
      return {};
    }
    for (const platform::fs::DirEntry& entry : *entries) {
      using Kind = platform::fs::DirEntry::Kind;
      fs::path path = dir / entry.name;
      const std::string name = package::path_to_slash_string(fs::path(entry.name));
      const std::string child = relative.empty() ? name : relative + "/" + name;
      const std::string child_bytes = bytes.empty() ? entry.name : bytes + "/" + entry.name;
      const bool is_dir = entry.kind == Kind::Directory;
      if (is_dir) {
        const fs::path* inner = output != nullptr ? output : skipped_folder(path);
        if (auto walked = walk(path, child, child_bytes, inner); !walked)
          return walked;
        continue;
      }
      if (ignore.is_ignored(child, false))
        continue;
      if (output != nullptr)
        base::log::warn(kTarget,
                        "Leaving out {}: it lies in {}, the folder packs write their archives to.",
                        child, package::path_to_slash_string(output->lexically_relative(root)));
      else if (is_own_archive(entry.name))
        base::log::warn(kTarget,
                        "Leaving out {}: it is an archive of this package from an "
                        "earlier pack.",
                        child);
      else if (entry.kind == Kind::Link)
        keep_link(path, child, child_bytes);
      else if (std::error_code ec; fs::symlink_status(path, ec).type() == fs::file_type::regular)
        keep(path, child, child_bytes);
    }
    return {};
  }

  void keep_link(const fs::path& path, const std::string& relative, std::string_view bytes) {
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
    } else if (left_out(resolved)) {
      // Nor one the package keeps out of its releases (a repository's settings, an archive).
      base::log::warn(kTarget,
                      "Skipping symlink {}: it leads to {}, which is not packed itself. Copy the "
                      "file into the package if the package needs it.",
                      relative,
                      package::path_to_slash_string(resolved.lexically_relative(canonical_root)));
    } else {
      keep(path, relative, bytes);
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

bool is_own_archive_name(std::string_view name, const ArchiveOutput& output) {
  constexpr std::string_view kZip = ".zip";
  if (name.size() < output.archive_prefix.size() + kZip.size() ||
      !name.starts_with(output.archive_prefix) || !name.ends_with(kZip))
    return false;
  std::string_view version = name.substr(output.archive_prefix.size());
  version.remove_suffix(kZip.size());
  const auto is_version = [&](std::string_view text) {
    return !text.empty() && (text == output.version || base::semver::Version::parse(text));
  };
  if (is_version(version))
    return true;
  for (std::string_view platform : package::kPlatformIds)
    if (version.ends_with(platform) && version.size() > platform.size() &&
        version[version.size() - platform.size() - 1] == '-' &&
        is_version(version.substr(0, version.size() - platform.size() - 1)))
      return true;
  return false;
}

std::expected<std::vector<PackedFile>, PackError>
walk_package_tree(const fs::path& package_dir, const IgnoreRules& ignore, const StageFilter& filter,
                  const std::optional<ArchiveOutput>& output) {
  Walker walker{package_dir, ignore, filter, {}};
  std::error_code ec;
  walker.canonical_root = fs::canonical(package_dir, ec);
  if (ec)
    return std::unexpected(walker.walk_error(package_dir, ec));
  if (output)
    walker.place_outputs(*output);
  if (auto walked = walker.walk(package_dir, {}, {}); !walked)
    return std::unexpected(std::move(walked.error()));
  return std::move(walker.out);
}

} // namespace zel::core
