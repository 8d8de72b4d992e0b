#include "desktop/session/recovery.hpp"

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "base/text/utf8.hpp"
#include "base/time/rfc3339.hpp"
#include "platform/home.hpp"

namespace desktop::session {
namespace {

namespace fs = std::filesystem;

AppError validation(std::string message) {
  return AppError{ErrorCode::ValidationError, std::move(message), std::nullopt, std::nullopt};
}

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

bool ends_with_any(std::string_view text, std::initializer_list<std::string_view> endings) {
  return std::any_of(endings.begin(), endings.end(),
                     [&](std::string_view ending) { return text.ends_with(ending); });
}

fs::path temp_folder() {
  std::error_code error;
  fs::path temp = fs::temp_directory_path(error);
  return error ? fs::path("/tmp") : temp;
}

// The last write time of a file (links followed), to the nanosecond the system keeps.
std::optional<base::time::TimePoint> modified_at(const fs::directory_entry& entry,
                                                 std::uint64_t& size) {
  std::error_code error;
  const auto written = entry.last_write_time(error);
  if (error)
    return std::nullopt;
  size = entry.file_size(error);
  if (error)
    return std::nullopt;
  return std::chrono::time_point_cast<std::chrono::nanoseconds>(
      std::chrono::file_clock::to_sys(written));
}

void scan_folder(const fs::path& folder, std::vector<RecoveryCandidate>& out) {
  std::error_code error;
  fs::directory_iterator entries(folder, error);
  if (error)
    return;
  for (auto it = entries; it != fs::directory_iterator(); it.increment(error)) {
    if (error)
      return;
    std::error_code kind_error;
    if (!fs::is_regular_file(it->status(kind_error)) || kind_error)
      continue;
    const std::string name = it->path().filename().string();
    if (!base::text::is_valid_utf8(name))
      continue;
    const std::string_view kind = recovery_kind(name);
    if (kind.empty())
      continue;
    std::uint64_t size = 0;
    auto modified = modified_at(*it, size);
    if (!modified)
      continue;
    out.push_back(RecoveryCandidate{base::text::path_to_utf8_lossy(it->path()),
                                    base::time::format_rfc3339(*modified), size,
                                    std::string(kind)});
  }
}

} // namespace

std::string_view recovery_kind(std::string_view file_name) {
  const std::string name = ascii_lower(file_name);
  if ((contains(name, "crash") || contains(name, "traceback")) &&
      ends_with_any(name, {".txt", ".log"}))
    return "crash";
  if (!ends_with_any(name, {".hip", ".hiplc", ".hipnc"}))
    return "";
  if (contains(name, "autosave"))
    return "autosave";
  if (contains(name, "_bak") || contains(name, "backup") || contains(name, ".bak"))
    return "backup";
  return "";
}

std::vector<fs::path> recovery_scan_folders() {
  std::vector<fs::path> folders;
  if (const char* houdini_temp = std::getenv("HOUDINI_TEMP_DIR");
      houdini_temp != nullptr && base::text::is_valid_utf8(houdini_temp)) {
    folders.emplace_back(houdini_temp);
    folders.push_back(fs::path(houdini_temp) / "houdini_temp");
  }
  const fs::path temp = temp_folder();
  folders.push_back(temp / "houdini_temp");
  folders.push_back(temp);
  if (auto home = platform::home_dir()) {
    std::error_code error;
    fs::directory_iterator entries(*home, error);
    for (auto it = entries; !error && it != fs::directory_iterator(); it.increment(error)) {
      const std::string name = it->path().filename().string();
      std::error_code kind_error;
      if (base::text::is_valid_utf8(name) && name.starts_with("houdini") &&
          fs::is_directory(it->status(kind_error)))
        folders.push_back(it->path() / "backup");
    }
  }
  // Paths compare component by component, so a folder given with a trailing separator is
  // the same folder.
  for (auto& folder : folders)
    folder = folder.lexically_normal();
  for (auto& folder : folders)
    if (folder.has_relative_path() && folder.filename().empty())
      folder = folder.parent_path();
  std::sort(folders.begin(), folders.end());
  folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
  return folders;
}

std::vector<RecoveryCandidate> scan_recovery_candidates() {
  std::vector<RecoveryCandidate> candidates;
  for (const auto& folder : recovery_scan_folders())
    scan_folder(folder, candidates);
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const auto& a, const auto& b) { return a.modified > b.modified; });
  return candidates;
}

std::expected<std::string, AppError> recover_copy(std::string_view path) {
  const auto candidates = scan_recovery_candidates();
  const bool known = std::any_of(candidates.begin(), candidates.end(),
                                 [&](const auto& candidate) { return candidate.path == path; });
  if (!known)
    return std::unexpected(validation("path is not a recognized recovery candidate"));
  const fs::path source{std::string(path)};
  const std::string stem = source.has_stem() ? source.stem().string() : "scene";
  const std::string extension =
      source.has_extension() ? source.extension().string().substr(1) : "hip";
  const auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(base::time::clock().now().time_since_epoch())
          .count();
  const fs::path target =
      source.parent_path() / (stem + "-recovered-" + std::to_string(seconds) + "." + extension);
  std::error_code error;
  if (fs::exists(fs::symlink_status(target, error)))
    return std::unexpected(validation("recovered file already exists"));
  // copy_options::none refuses an existing target, so a copy of the same second elsewhere
  // is never overwritten either.
  fs::copy_file(source, target, fs::copy_options::none, error);
  if (error)
    return std::unexpected(validation("copy failed: " + error.message()));
  return base::text::path_to_utf8_lossy(target);
}

} // namespace desktop::session
