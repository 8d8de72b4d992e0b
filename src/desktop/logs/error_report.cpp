#include "desktop/logs/error_report.hpp"

#include <fmt/core.h>

#include "base/archive/zip_writer.hpp"
#include "base/log/log.hpp"
#include "base/text/utf8.hpp"
#include "base/time/local_time.hpp"
#include "desktop/context/identity.hpp"
#include "desktop/environment/env.hpp"
#include "desktop/logs/log_tail.hpp"
#include "desktop/redaction/redact.hpp"
#include "platform/fs/file.hpp"
#include "platform/host.hpp"
#include "platform/os_error.hpp"

namespace desktop::logs {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTarget = "brackenfold_desktop_lib::commands::logs";

AppError filesystem_error(std::string message) {
  return AppError{ErrorCode::FilesystemError, std::move(message), std::nullopt};
}

std::span<const std::uint8_t> as_bytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The newest log of a subfolder of the logs folder, redacted, as the entry `name`.
std::expected<void, AppError> add_newest_log(std::vector<ReportEntry>& entries,
                                             const fs::path& folder, std::string_view name,
                                             std::string_view home) {
  auto newest = read_newest_log(folder, kReportLogTailBytes);
  if (!newest)
    return std::unexpected(std::move(newest.error()));
  if (*newest)
    entries.push_back({std::string(name), redaction::redact((*newest)->tail, home)});
  return {};
}

} // namespace

std::string error_report_header(base::time::TimePoint now) {
  return fmt::format("Brackenfold Desktop error report\n"
                     "app version: {}\n"
                     "os: {}\n"
                     "arch: {}\n"
                     "generated: {}\n",
                     context::kVersion, platform::host().platform_name,
                     platform::host().architecture, base::time::format_rfc3339_local(now));
}

std::expected<fs::path, AppError> claim_error_report_path(const fs::path& reports_dir,
                                                          base::time::TimePoint now) {
  const std::string stem = "brackenfold-report-" + base::time::format_local(now, "%Y%m%d-%H%M%S");
  for (int attempt = 1;; ++attempt) {
    const fs::path path =
        reports_dir / (attempt == 1 ? stem + ".zip" : fmt::format("{}-{}.zip", stem, attempt));
    auto created = platform::fs::create_new(path, 0644);
    if (created)
      return path;
    if (created.error() != std::errc::file_exists || attempt >= 1000) {
      return std::unexpected(filesystem_error(fmt::format(
          "Failed to create {}: {}", path.string(), platform::os_error_text(created.error()))));
    }
  }
}

std::expected<void, AppError> write_error_report_zip(const fs::path& path,
                                                     const std::vector<ReportEntry>& entries) {
  auto zip = base::archive::ZipWriter::create(path);
  if (!zip) {
    return std::unexpected(filesystem_error(
        fmt::format("Failed to create {}: {}", path.string(), zip.error().message())));
  }
  zip->set_timestamp(base::archive::dos_timestamp(
      std::chrono::floor<std::chrono::seconds>(base::time::clock().now())));
  for (const ReportEntry& entry : entries) {
    if (auto added = zip->add_bytes(entry.name, as_bytes(entry.bytes), 0644); !added) {
      return std::unexpected(
          filesystem_error(fmt::format("zip write {}: {}", entry.name, added.error().message())));
    }
  }
  if (auto finished = zip->finish(); !finished)
    return std::unexpected(filesystem_error("zip finish: " + finished.error().message()));
  return {};
}

std::expected<std::string, AppError> write_error_report() {
  auto logs = environment::logs_dir();
  if (!logs)
    return std::unexpected(std::move(logs.error()));
  const std::string& home = redaction::redaction_home_text();
  const auto now = base::time::clock().now();

  std::vector<ReportEntry> entries{{"system-info.txt", error_report_header(now)}};
  auto app_log = read_log_tail(*logs / environment::kAppLogFileName, kReportLogTailBytes);
  if (!app_log)
    return std::unexpected(std::move(app_log.error()));
  if (!app_log->empty())
    entries.push_back({"app.log", redaction::redact(*app_log, home)});
  if (auto added = add_newest_log(entries, *logs / "build", "build-latest.log", home); !added)
    return std::unexpected(std::move(added.error()));
  if (auto added = add_newest_log(entries, *logs / "houdini", "houdini-latest.log", home); !added)
    return std::unexpected(std::move(added.error()));

  const fs::path reports_dir = *logs / environment::kErrorReportsDirName;
  if (auto made = environment::create_app_dir_all(reports_dir); !made) {
    return std::unexpected(filesystem_error("Failed to create error-report dir: " +
                                            platform::os_error_text(made.error())));
  }
  auto path = claim_error_report_path(reports_dir, now);
  if (!path)
    return std::unexpected(std::move(path.error()));
  if (auto written = write_error_report_zip(*path, entries); !written)
    return std::unexpected(std::move(written.error()));
  std::string text = base::text::path_to_utf8_lossy(*path);
  base::log::info(kTarget, "Wrote error report: {}", text);
  return text;
}

} // namespace desktop::logs
