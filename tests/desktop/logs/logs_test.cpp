// The log viewer's tail and the error-report archive: byte-exact tails of a growing log, the
// newest dev-build and Houdini logs, redacted entries in a fixed order, and distinct names for
// reports of the same second.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>

#include "base/time/rfc3339.hpp"
#include "desktop/environment/env.hpp"
#include "desktop/logs/error_report.hpp"
#include "desktop/logs/log_tail.hpp"
#include "desktop/redaction/redact.hpp"
#include "fakes/capturing_log.hpp"
#include "fakes/files.hpp"
#include "fakes/temp_home.hpp"
#include "fakes/zip_entries.hpp"

namespace desktop::logs {
namespace {

namespace fs = std::filesystem;

void write_file(const fs::path& path, std::string_view bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

// A log whose byte at offset i is 'a' + i % 26, so that any slice names its own offset.
std::string numbered_bytes(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i)
    bytes[i] = static_cast<char>('a' + i % 26);
  return bytes;
}

std::vector<fakes::ZipEntryContents> read_zip(const fs::path& path) {
  return fakes::zip_entries(path);
}

struct Logs : ::testing::Test {
  fakes::TempHome home;
  fs::path logs = *environment::logs_dir();
};

TEST_F(Logs, TheTailIsTheLastBytesOfTheLog) {
  const std::string log = numbered_bytes(1000);
  write_file(logs / "brackenfold.log", log);
  struct Case {
    std::optional<std::uint32_t> max;
    std::string expected;
  };
  for (const Case& c : {Case{0, ""}, Case{10, log.substr(990)}, Case{1000, log}, Case{5000, log},
                        Case{std::nullopt, log}}) {
    auto tail = read_app_log_tail(c.max);
    ASSERT_TRUE(tail);
    EXPECT_EQ(*tail, c.expected) << (c.max ? *c.max : -1);
  }
}

TEST_F(Logs, NoLogYetIsAnEmptyTailAndOtherFailuresAreErrors) {
  auto tail = read_app_log_tail(std::nullopt);
  ASSERT_TRUE(tail);
  EXPECT_EQ(*tail, "");

  fs::create_directories(logs / "brackenfold.log");
  auto folder = read_log_tail(logs / "brackenfold.log", 10);
  ASSERT_FALSE(folder);
  EXPECT_EQ(folder.error().code, ErrorCode::FilesystemError);
  EXPECT_TRUE(folder.error().message.starts_with("Failed to read " +
                                                 (logs / "brackenfold.log").string() + ": "))
      << folder.error().message;
}

TEST_F(Logs, ACharacterCutInTwoReadsAsReplacementCharacters) {
  write_file(logs / "brackenfold.log", "ab\xC3\xA9z"); // "abéz"
  auto tail = read_log_tail(logs / "brackenfold.log", 2);
  ASSERT_TRUE(tail);
  EXPECT_EQ(*tail, "\xEF\xBF\xBDz");
}

TEST_F(Logs, TheNewestLogIsTheLatestWrittenWithTheExactExtension) {
  const fs::path houdini = logs / "houdini";
  write_file(houdini / "a.log", "A");
  write_file(houdini / "b.LOG", "B");
  write_file(houdini / "c.txt", "C");
  write_file(houdini / "d.log.txt", "D");
  const auto now = fs::file_time_type::clock::now();
  fs::last_write_time(houdini / "a.log", now - std::chrono::hours(2));
  fs::last_write_time(houdini / "b.LOG", now);
  fs::last_write_time(houdini / "c.txt", now);
  auto newest = read_newest_log(houdini, 100);
  ASSERT_TRUE(newest && *newest);
  EXPECT_EQ((*newest)->path, houdini / "a.log");
  EXPECT_EQ((*newest)->tail, "A");

  write_file(houdini / "e.log", "E");
  fs::last_write_time(houdini / "e.log", now - std::chrono::hours(1));
  newest = read_newest_log(houdini, 100);
  ASSERT_TRUE(newest && *newest);
  EXPECT_EQ((*newest)->tail, "E");

  auto missing = read_newest_log(logs / "build", 100);
  ASSERT_TRUE(missing);
  EXPECT_FALSE(*missing);
}

TEST_F(Logs, AReportWithoutLogsHoldsOnlyTheSystemDescription) {
  fakes::CapturingLog log;
  auto path = write_error_report();
  ASSERT_TRUE(path) << path.error().message;
  EXPECT_EQ(fs::path(*path).parent_path(), logs / "error-reports");
  EXPECT_TRUE(std::regex_match(fs::path(*path).filename().string(),
                               std::regex(R"(brackenfold-report-\d{8}-\d{6}\.zip)")))
      << *path;
  const auto entries = read_zip(*path);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "system-info.txt");
  EXPECT_TRUE(std::regex_match(
      entries[0].bytes,
      std::regex("Brackenfold Desktop error report\napp version: 0\\.49\\.3\nos: linux\n"
                 "arch: x86_64\ngenerated: \\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d"
                 "(\\.\\d{3}|\\.\\d{6}|\\.\\d{9})?[+-]\\d\\d:\\d\\d\n")))
      << entries[0].bytes;
  EXPECT_EQ(entries[0].mode, 0100644u);
  EXPECT_EQ(entries[0].method, 8);
  const auto records = log.records();
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records.back().message, "Wrote error report: " + *path);
  EXPECT_EQ(records.back().target, "brackenfold_desktop_lib::commands::logs");
}

TEST_F(Logs, AReportHoldsTheRedactedTailsInOrder) {
  // 600,000 bytes: the report keeps the last 524,288, from offset 75,712.
  const std::string log = numbered_bytes(600'000);
  write_file(logs / "brackenfold.log", log);
  write_file(logs / "build" / "old.log", "old build");
  write_file(logs / "build" / "new.log", "token Bearer abcdefghijklmnopqrstuvwxyz0123456789");
  fs::last_write_time(logs / "build" / "old.log",
                      fs::file_time_type::clock::now() - std::chrono::hours(1));
  // The home folder as the process worked it out for redaction.
  write_file(logs / "houdini" / "launch.log",
             "scene at " + redaction::redaction_home_text() + "/scene.hip");

  auto path = write_error_report();
  ASSERT_TRUE(path) << path.error().message;
  const auto entries = read_zip(*path);
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[1].name, "app.log");
  EXPECT_EQ(entries[1].bytes, log.substr(75'712));
  EXPECT_EQ(entries[1].bytes.size(), 524'288u);
  EXPECT_EQ(entries[2].name, "build-latest.log");
  EXPECT_EQ(entries[2].bytes.find("abcdefghijklmnopqrstuvwxyz0123456789"), std::string::npos)
      << entries[2].bytes;
  EXPECT_EQ(entries[3].name, "houdini-latest.log");
  EXPECT_EQ(entries[3].bytes, "scene at <HOME>/scene.hip");
}

TEST_F(Logs, ReportsOfTheSameSecondGetDistinctNames) {
  const auto now = base::time::clock().now();
  fs::create_directories(logs / "error-reports");
  auto first = claim_error_report_path(logs / "error-reports", now);
  auto second = claim_error_report_path(logs / "error-reports", now);
  auto third = claim_error_report_path(logs / "error-reports", now);
  ASSERT_TRUE(first && second && third);
  EXPECT_NE(*first, *second);
  EXPECT_EQ(second->filename().string(), first->stem().string() + "-2.zip");
  EXPECT_EQ(third->filename().string(), first->stem().string() + "-3.zip");
}

TEST_F(Logs, EntriesCarryTheUtcTimeOfWriting) {
  const fs::path path = home.path() / "r.zip";
  const auto before = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
  ASSERT_TRUE(write_error_report_zip(path, {{"a.txt", "alpha"}, {"b.txt", ""}}));
  const std::string bytes = fakes::read_file(path);
  // The first local header: time at offset 10, date at offset 12.
  const auto u16 = [&](std::size_t at) {
    return static_cast<unsigned>(static_cast<unsigned char>(bytes[at]) |
                                 static_cast<unsigned char>(bytes[at + 1]) << 8);
  };
  const unsigned date = u16(12);
  const std::chrono::year_month_day ymd(std::chrono::floor<std::chrono::days>(before));
  EXPECT_EQ(date >> 9, static_cast<unsigned>(int(ymd.year()) - 1980));
  EXPECT_EQ((date >> 5) & 0xF, static_cast<unsigned>(ymd.month()));
  const auto entries = read_zip(path);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].bytes, "alpha");
  EXPECT_EQ(entries[1].name, "b.txt");
}

} // namespace
} // namespace desktop::logs
