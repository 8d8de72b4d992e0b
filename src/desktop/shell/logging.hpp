// The program's log: the start-up steps in the logs folder (old error reports pruned, the
// previous run's log moved aside), the levels, the redacting line format, the file and
// standard-output destinations, and the panic hook.
#pragma once

#include "base/log/logger.hpp"
#include "desktop/environment/env.hpp"

#include <chrono>
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

namespace desktop::shell {

inline constexpr std::string_view kLogFileName = environment::kAppLogFileName;
inline constexpr std::string_view kPreviousLogFileName = "brackenfold.previous.log";
inline constexpr std::string_view kErrorReportsDirName = environment::kErrorReportsDirName;
inline constexpr std::size_t kLogFileMaxBytes = 5'000'000;
inline constexpr std::size_t kLogFilesKept = 3;
inline constexpr std::size_t kErrorReportsKept = 5;

// Installs the panic hook that logs "\tPANIC at {location}: {payload}" under
// `brackenfold_desktop_lib` and then calls the hook installed before it. Uncaught exceptions
// take the same road.
void install_panic_hook();

// Resolves and creates the logs folder, prunes the error reports and moves the previous log
// aside. Panics with "home directory must be resolvable" when there is no home folder.
std::filesystem::path run_log_startup_steps();

struct ErrorReportEntry {
  std::filesystem::path path;
  std::filesystem::file_time_type modified;
};

// The readable entries of the folder whose extension is exactly "zip", in listing order.
// Empty when the folder cannot be listed.
std::vector<ErrorReportEntry> list_error_reports(const std::filesystem::path& reports_dir);

// Deletes the report archives beyond the five newest; other files are left alone.
void prune_error_reports(const std::filesystem::path& reports_dir);

// Renames brackenfold.log to brackenfold.previous.log when it exists.
void rotate_previous_log(const std::filesystem::path& logs_dir);

// info by default; debug for the program's own code and the package manager's libraries.
base::log::LevelTable log_levels();

// "[%Y-%m-%d][%H:%M:%S][target][LEVEL] message", local time, the message redacted.
std::string format_log_line(const base::log::Record& record);

// The logger of the program: the levels above, standard output and brackenfold.log in
// `logs_dir` (5,000,000 bytes, three older files kept), the redacting line format.
base::log::LoggerConfig file_logging_config(const std::filesystem::path& logs_dir);

// Starts writing records to standard output and to brackenfold.log in `logs_dir`.
std::expected<void, base::log::LogFileError>
install_file_logging(const std::filesystem::path& logs_dir);

} // namespace desktop::shell
