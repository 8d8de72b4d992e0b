#include "desktop/shell/logging.hpp"

#include "base/log/log.hpp"
#include "base/log/panic.hpp"
#include "desktop/environment/env.hpp"
#include "desktop/redaction/redact.hpp"
#include "platform/fs/file.hpp"
#include "platform/os_error.hpp"

#include <algorithm>
#include <cstdio>
#include <system_error>

namespace desktop::shell {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kRootTarget = "brackenfold_desktop_lib";
constexpr std::string_view kLogsTarget = "brackenfold_desktop_lib::commands::logs";

} // namespace

void install_panic_hook() {
  base::set_panic_hook(
      base::make_logging_panic_hook(std::string(kRootTarget), base::current_panic_hook()));
  base::install_terminate_handler();
}

std::filesystem::path run_log_startup_steps() {
  auto logs = environment::logs_dir();
  if (!logs)
    base::panic("home directory must be resolvable");
  // A folder that cannot be created shows up later, when the log file cannot be opened.
  (void)environment::create_app_dir_all(*logs);
  prune_error_reports(*logs / kErrorReportsDirName);
  rotate_previous_log(*logs);
  return *logs;
}

std::vector<ErrorReportEntry> list_error_reports(const fs::path& reports_dir) {
  std::vector<ErrorReportEntry> reports;
  std::error_code ec;
  fs::directory_iterator it(reports_dir, ec);
  if (ec)
    return reports;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec)
      break;
    const fs::path& path = it->path();
    if (path.extension() != ".zip")
      continue;
    std::error_code time_ec;
    const auto modified = it->last_write_time(time_ec);
    if (time_ec)
      continue;
    reports.push_back({path, modified});
  }
  return reports;
}

void prune_error_reports(const fs::path& reports_dir) {
  auto reports = list_error_reports(reports_dir);
  if (reports.size() <= kErrorReportsKept)
    return;
  std::stable_sort(reports.begin(), reports.end(),
                   [](const auto& a, const auto& b) { return a.modified > b.modified; });
  for (std::size_t i = kErrorReportsKept; i < reports.size(); ++i) {
    if (auto removed = platform::fs::remove_file(reports[i].path); !removed) {
      base::log::warn(kLogsTarget, "Failed to prune old error report {}: {}",
                      reports[i].path.string(), platform::os_error_text(removed.error()));
    }
  }
}

void rotate_previous_log(const fs::path& logs_dir) {
  const fs::path current = logs_dir / kLogFileName;
  std::error_code ec;
  if (!fs::exists(current, ec))
    return;
  fs::rename(current, logs_dir / kPreviousLogFileName, ec);
  if (ec) {
    const std::string line =
        "Failed to rotate previous session log: " + platform::os_error_text(ec) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
  }
}

base::log::LevelTable log_levels() {
  base::log::LevelTable levels(base::log::Level::Info);
  for (const char* target : {"brackenfold_desktop_lib", "zel_core", "zel_config", "zel_package"}) {
    levels.set(target, base::log::Level::Debug);
  }
  return levels;
}

std::string format_log_line(const base::log::Record& record) {
  return base::log::format_line(
      record, redaction::redact(record.message, redaction::redaction_home_text()));
}

base::log::LoggerConfig file_logging_config(const fs::path& logs_dir) {
  base::log::LoggerConfig config;
  config.levels = log_levels();
  config.to_stdout = true;
  config.file = base::log::RotatingFile{logs_dir / kLogFileName, kLogFileMaxBytes, kLogFilesKept};
  config.formatter = format_log_line;
  return config;
}

std::expected<void, base::log::LogFileError> install_file_logging(const fs::path& logs_dir) {
  return base::log::install_logger(file_logging_config(logs_dir));
}

} // namespace desktop::shell
