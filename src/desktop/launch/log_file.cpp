#include "desktop/launch/log_file.hpp"

#include <array>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fmt/core.h>

#include "base/log/log.hpp"
#include "base/text/utf8.hpp"
#include "desktop/redaction/redact.hpp"

namespace desktop::launch {
namespace {

// The variables whose values the header shows; all others show only their length.
constexpr std::array<std::string_view, 8> kShownVariables = {"BF_DEBUG",
                                                             "BF_PROJECT_DIR",
                                                             "BF_PROJECT_SCOPE",
                                                             "BF_HOUDINI_VERSION",
                                                             "HOUDINI_PACKAGE_DIR",
                                                             "HOUDINI_SPLASH_FILE",
                                                             "HOUDINI_USE_HFS_OCL",
                                                             "HOUDINI_OCL_DEVICETYPE"};

bool value_shown(std::string_view name) {
  for (const auto shown : kShownVariables)
    if (shown == name)
      return true;
  return false;
}

std::string local_time_text() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

AppError filesystem_error(std::string message) {
  return AppError{ErrorCode::FilesystemError, std::move(message)};
}

} // namespace

std::string format_launch_header(std::string_view project_id, std::string_view houdini_version,
                                 const std::filesystem::path& executable,
                                 const std::filesystem::path& project_dir,
                                 const environment::EnvMap& env) {
  std::string lines;
  for (const auto& [name, value] : env) {
    if (!lines.empty())
      lines += '\n';
    if (value_shown(name))
      lines += fmt::format("  {}={}", name, value);
    else
      lines += fmt::format("  {}=<redacted len={}>", name, value.size());
  }
  return fmt::format(
      "  project: {}\n  houdini: {}\n  executable: {}\n  project_dir: {}\n  env:\n{}", project_id,
      houdini_version, base::text::path_to_utf8_lossy(executable),
      base::text::path_to_utf8_lossy(project_dir), lines);
}

std::expected<std::filesystem::path, AppError> open_launch_log(std::string_view project_id,
                                                               std::string_view body) {
  auto logs = environment::logs_dir();
  if (!logs)
    return std::unexpected(std::move(logs.error()));
  const auto folder = *logs / "houdini";
  if (auto made = environment::create_app_dir_all(folder); !made)
    return std::unexpected(
        filesystem_error("Failed to create houdini log dir: " + made.error().message()));
  const auto current = folder / fmt::format("houdini-{}.log", project_id);
  const auto previous = folder / fmt::format("houdini-{}.previous.log", project_id);
  std::error_code ec;
  if (std::filesystem::exists(std::filesystem::symlink_status(current, ec))) {
    std::filesystem::rename(current, previous, ec);
    if (ec)
      base::log::warn(kLogFileTarget, "Failed to rotate launch log '{}' → '{}': {}",
                      current.string(), previous.string(), ec.message());
  }
  std::FILE* file = std::fopen(current.c_str(), "ae");
  if (file == nullptr)
    return std::unexpected(
        filesystem_error(fmt::format("Failed to create launch log '{}': {}", current.string(),
                                     std::error_code(errno, std::generic_category()).message())));
  const std::string header = redaction::redact(
      fmt::format("=== Brackenfold launch @ {} ===\n{}\n=== Houdini stdout/stderr below ===\n",
                  local_time_text(), body),
      redaction::redaction_home_text());
  const bool written = std::fwrite(header.data(), 1, header.size(), file) == header.size();
  if (std::fclose(file) != 0 || !written)
    base::log::warn(kLogFileTarget, "Failed to write launch-log header: {}",
                    std::error_code(errno, std::generic_category()).message());
  return current;
}

} // namespace desktop::launch
