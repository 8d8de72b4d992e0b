// Error reports: one zip archive under the logs folder's "error-reports" that holds a short
// system description and the redacted tails of the application log and of the newest dev-build
// and Houdini launch logs, for the user to inspect and share. Nothing is sent anywhere.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

#include "base/time/rfc3339.hpp"
#include "desktop/records/app_error.hpp"

namespace desktop::logs {

// The tail of each log that goes into a report.
inline constexpr std::uint64_t kReportLogTailBytes = 524'288;

struct ReportEntry {
  std::string name;
  std::string bytes;
};

// The five lines of "system-info.txt": title, app version, os, arch and the local time `now`.
std::string error_report_header(base::time::TimePoint now);

// "brackenfold-report-YYYYMMDD-HHMMSS.zip" in local time, or, when a report of that second
// exists already, the same name with "-2", "-3", ... before ".zip". The file is created empty,
// so that two reports made at once never share a name.
std::expected<std::filesystem::path, AppError>
claim_error_report_path(const std::filesystem::path& reports_dir, base::time::TimePoint now);

// Writes the entries in order, each deflated with the UTC time of writing and mode 0644. A
// failure part-way leaves the partial file.
std::expected<void, AppError> write_error_report_zip(const std::filesystem::path& path,
                                                     const std::vector<ReportEntry>& entries);

// Gathers the entries, writes the archive and returns its full path.
std::expected<std::string, AppError> write_error_report();

} // namespace desktop::logs
