#include "desktop/session/packages.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <set>

#include "base/fs/read_text_file.hpp"
#include "base/log/log.hpp"
#include "base/text/utf8.hpp"
#include "desktop/environment/env.hpp"
#include "platform/fs/file.hpp"
#include "platform/os_error.hpp"

namespace desktop::session {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

constexpr std::string_view kTarget = "brackenfold_desktop_lib::session::packages";

constexpr std::array<std::string_view, 6> kSkippedFolders{".git",  ".zel",   "dist",
                                                          "build", "target", "node_modules"};
constexpr std::array<std::string_view, 2> kSkippedFiles{".DS_Store", ".bf_install_state.json"};

AppError filesystem_error(std::string message) {
  return AppError{ErrorCode::FilesystemError, std::move(message), std::nullopt, std::nullopt};
}

AppError package_error(std::string message) {
  return AppError{ErrorCode::PackageError, std::move(message), std::nullopt, std::nullopt};
}

std::string text_of(const fs::path& path) {
  return base::text::path_to_utf8_lossy(path);
}

std::string error_text(const std::error_code& error) {
  return platform::os_error_text(error);
}

// The components of a path text, taking both "\" and "/" as separators.
std::vector<std::string_view> components(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/' || path[i] == '\\') {
      parts.push_back(path.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

std::expected<void, std::error_code> write_file(const fs::path& path, std::string_view bytes) {
  auto fd = platform::fs::open_write(path);
  if (!fd)
    return std::unexpected(fd.error());
  if (auto written = platform::fs::write_all(fd->get(), bytes.data(), bytes.size()); !written)
    return written;
  return platform::fs::close(std::move(*fd));
}

// The folder the forward watcher watches: the workspace that the component after the first
// "_dev" names in the map, else the resolved dev path itself.
fs::path source_folder(std::string_view dev_path, const fs::path& canonical,
                       const DevWorkspaceMap& dev_workspaces) {
  const auto parts = components(dev_path);
  auto dev = std::find(parts.begin(), parts.end(), "_dev");
  if (dev != parts.end() && std::next(dev) != parts.end() && !std::next(dev)->empty()) {
    if (auto it = dev_workspaces.find(*std::next(dev)); it != dev_workspaces.end())
      return it->second;
  }
  return canonical;
}

struct Manifest {
  fs::path path;
  std::string text;
};

std::optional<Json> parse_json(const std::string& text) {
  Json value = Json::parse(text, nullptr, false);
  if (value.is_discarded())
    return std::nullopt;
  return value;
}

// The error text of a JSON parse, for the one place that shows it.
std::string parse_error_text(const std::string& text) {
  try {
    [[maybe_unused]] const Json parsed = Json::parse(text);
  } catch (const Json::parse_error& error) {
    return error.what();
  }
  return "unknown parse error";
}

std::expected<std::vector<Manifest>, AppError> list_manifests(const fs::path& folder) {
  std::error_code error;
  fs::directory_iterator entries(folder, error);
  if (error) {
    return std::unexpected(filesystem_error(fmt::format(
        "Failed to read project packages dir {}: {}", text_of(folder), error_text(error))));
  }
  std::vector<Manifest> manifests;
  for (auto it = entries; it != fs::directory_iterator(); it.increment(error)) {
    if (error)
      break;
    const fs::path path = it->path();
    if (path.extension() != ".json")
      continue;
    auto text = base::fs::read_text_file(path);
    if (!text) {
      base::log::warn(kTarget, "Skipping unreadable manifest {}: {}", text_of(path),
                      text.error().error.message());
      continue;
    }
    manifests.push_back({path, std::move(*text)});
  }
  return manifests;
}

// Stages one dev-linked manifest; the staged package's record.
std::expected<StagedDevPackage, AppError>
stage_dev_manifest(const Manifest& manifest, const std::string& dev_path, const fs::path& target,
                   const fs::path& content_dir, const DevWorkspaceMap& dev_workspaces) {
  const std::string stem = manifest.path.stem().string();
  if (stem.empty() || !base::text::is_valid_utf8(stem))
    return std::unexpected(
        filesystem_error("Manifest has no JSON stem: " + text_of(manifest.path)));
  const fs::path staged = content_dir / stem;
  std::error_code error;
  const fs::path canonical = fs::canonical(fs::path(dev_path), error);
  if (error)
    return std::unexpected(filesystem_error(
        fmt::format("Cannot resolve dev-package source {}: {}", dev_path, error_text(error))));
  if (auto copied = copy_package_tree(canonical, staged); !copied)
    return std::unexpected(std::move(copied.error()));

  const std::string file_name = manifest.path.filename().string();
  auto value = parse_json(manifest.text);
  if (!value)
    return std::unexpected(package_error(fmt::format("Manifest {} is not valid JSON: {}", file_name,
                                                     parse_error_text(manifest.text))));
  rewrite_json_strings(*value, dev_path, text_of(canonical), text_of(staged));
  const std::string pretty = value->dump(2, ' ', false, Json::error_handler_t::replace);
  if (auto written = write_file(target, pretty); !written)
    return std::unexpected(filesystem_error(
        fmt::format("Failed to write {}: {}", text_of(target), error_text(written.error()))));
  return StagedDevPackage{stem, source_folder(dev_path, canonical, dev_workspaces), staged};
}

} // namespace

std::expected<fs::path, AppError> session_staging_dir() {
  auto home = environment::app_home_dir();
  if (!home)
    return std::unexpected(home.error());
  return *home / "session-staging";
}

std::optional<std::string> find_dev_hpath(const Json& manifest) {
  if (!manifest.is_object())
    return std::nullopt;
  auto hpath = manifest.find("hpath");
  if (hpath == manifest.end() || !hpath->is_array())
    return std::nullopt;
  for (const auto& entry : *hpath) {
    if (!entry.is_string())
      continue;
    const auto& text = entry.get_ref<const std::string&>();
    const auto parts = components(text);
    if (std::find(parts.begin(), parts.end(), "_dev") != parts.end())
      return text;
  }
  return std::nullopt;
}

void rewrite_json_strings(Json& value, std::string_view first, std::string_view second,
                          std::string_view replacement) {
  if (value.is_object() || value.is_array()) {
    for (auto& element : value)
      rewrite_json_strings(element, first, second, replacement);
    return;
  }
  if (!value.is_string())
    return;
  auto& text = value.get_ref<std::string&>();
  for (std::string_view pattern : {first, second}) {
    if (pattern.empty())
      continue;
    std::string out;
    std::size_t from = 0;
    for (std::size_t at = text.find(pattern); at != std::string::npos;
         at = text.find(pattern, from)) {
      out.append(text, from, at - from);
      out.append(replacement);
      from = at + pattern.size();
    }
    if (from == 0)
      continue;
    out.append(text, from);
    text = std::move(out);
  }
}

std::expected<void, AppError> copy_package_tree(const fs::path& source, const fs::path& target) {
  std::error_code error;
  fs::create_directories(target, error);
  if (error)
    return std::unexpected(filesystem_error(
        fmt::format("Failed to create {}: {}", text_of(target), error_text(error))));
  fs::directory_iterator entries(source, error);
  if (error)
    return std::unexpected(
        filesystem_error(fmt::format("Failed to read {}: {}", text_of(source), error_text(error))));
  for (auto it = entries; it != fs::directory_iterator(); it.increment(error)) {
    if (error)
      break;
    const fs::directory_entry& entry = *it;
    std::error_code kind_error;
    const auto status = entry.symlink_status(kind_error);
    if (kind_error || fs::is_symlink(status))
      continue;
    const std::string name = entry.path().filename().string();
    if (fs::is_directory(status)) {
      if (std::find(kSkippedFolders.begin(), kSkippedFolders.end(), name) != kSkippedFolders.end())
        continue;
      if (auto copied = copy_package_tree(entry.path(), target / name); !copied)
        return copied;
      continue;
    }
    if (std::find(kSkippedFiles.begin(), kSkippedFiles.end(), name) != kSkippedFiles.end())
      continue;
    fs::copy_file(entry.path(), target / name, fs::copy_options::overwrite_existing, error);
    if (error)
      return std::unexpected(
          filesystem_error(fmt::format("Failed to copy {} -> {}: {}", text_of(entry.path()),
                                       text_of(target / name), error_text(error))));
  }
  return {};
}

std::expected<std::optional<SessionStaging>, AppError>
stage_session_packages(std::string_view session_id, const fs::path& project_packages_dir,
                       const fs::path& staging_root, const DevWorkspaceMap& dev_workspaces) {
  std::error_code error;
  (void)fs::status(project_packages_dir, error);
  if (error || !fs::exists(project_packages_dir, error))
    return std::optional<SessionStaging>();
  auto manifests = list_manifests(project_packages_dir);
  if (!manifests)
    return std::unexpected(std::move(manifests.error()));

  std::size_t dev_linked = 0;
  for (const auto& manifest : *manifests) {
    auto value = parse_json(manifest.text);
    if (value && find_dev_hpath(*value))
      ++dev_linked;
  }
  if (dev_linked == 0)
    return std::optional<SessionStaging>();

  const fs::path session_dir = staging_root / std::string(session_id);
  if (fs::exists(fs::symlink_status(session_dir, error))) {
    fs::remove_all(session_dir, error);
    if (error)
      return std::unexpected(
          filesystem_error(fmt::format("Failed to clear stale session staging at {}: {}",
                                       text_of(session_dir), error_text(error))));
  }
  SessionStaging staging;
  staging.packages_dir = session_dir / "packages";
  const fs::path content_dir = session_dir / "content";
  fs::create_directories(staging.packages_dir, error);
  if (error)
    return std::unexpected(
        filesystem_error(fmt::format("Failed to create session packages dir {}: {}",
                                     text_of(staging.packages_dir), error_text(error))));
  fs::create_directories(content_dir, error);
  if (error)
    return std::unexpected(filesystem_error(fmt::format(
        "Failed to create session content dir {}: {}", text_of(content_dir), error_text(error))));

  for (const auto& manifest : *manifests) {
    const std::string file_name = manifest.path.filename().string();
    if (!base::text::is_valid_utf8(file_name))
      return std::unexpected(
          filesystem_error("Manifest has non-UTF8 file name: " + text_of(manifest.path)));
    const fs::path target = staging.packages_dir / file_name;
    auto value = parse_json(manifest.text);
    auto dev_path = value ? find_dev_hpath(*value) : std::nullopt;
    if (!dev_path) {
      if (auto written = write_file(target, manifest.text); !written)
        return std::unexpected(filesystem_error(
            fmt::format("Failed to write {}: {}", text_of(target), error_text(written.error()))));
      continue;
    }
    auto staged = stage_dev_manifest(manifest, *dev_path, target, content_dir, dev_workspaces);
    if (!staged)
      return std::unexpected(std::move(staged.error()));
    staging.staged_packages.push_back(std::move(*staged));
  }
  base::log::info(kTarget, "Staged {} dev-linked package(s) for session {} at {}", dev_linked,
                  session_id, text_of(staging.packages_dir));
  return std::optional<SessionStaging>(std::move(staging));
}

void clear_stale_session_staging(const SessionRegistry& registry) {
  auto root = session_staging_dir();
  if (!root)
    return;
  std::set<std::string, std::less<>> live;
  for (const auto& session : registry.snapshot_sessions())
    live.insert(session.session_id);
  std::error_code error;
  fs::directory_iterator entries(*root, error);
  if (error)
    return;
  std::vector<fs::path> stale;
  for (auto it = entries; it != fs::directory_iterator(); it.increment(error)) {
    if (error)
      break;
    const std::string name = it->path().filename().string();
    if (!base::text::is_valid_utf8(name) || live.contains(name))
      continue;
    stale.push_back(it->path());
  }
  for (const auto& path : stale) {
    // Whatever stands there goes, a stray file too: left in place it would warn on every
    // start. A link is removed itself, never what it points at.
    std::error_code removed;
    fs::remove_all(path, removed);
    if (removed)
      base::log::warn(kTarget, "Failed to remove stale session staging dir {}: {}", text_of(path),
                      error_text(removed));
  }
}

} // namespace desktop::session
