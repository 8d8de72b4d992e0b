#include "desktop/process/child_output.hpp"

#include "desktop/process/process.hpp"
#include "fakes/capturing_log.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <fmt/core.h>
#include <thread>

namespace desktop::process {
namespace {

using base::log::Level;
using fakes::LogRecord;

const std::string kTarget(kProcessLogTarget);

// Feeds `bytes` through a pipe into the reader and returns what it logged.
std::vector<LogRecord> logged_for(std::string bytes, bool error_stream = false) {
  fakes::CapturingLog log;
  int fds[2];
  EXPECT_EQ(::pipe2(fds, O_CLOEXEC), 0);
  std::thread writer([fd = fds[1], bytes] {
    std::size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
      if (n <= 0)
        break;
      done += static_cast<std::size_t>(n);
    }
    ::close(fd);
  });
  log_child_output("lbl", platform::UniqueFd(fds[0]), error_stream);
  writer.join();
  return log.records();
}

TEST(LogChildOutputTest, LineEndings) {
  EXPECT_EQ(logged_for("a\r\nb\n\nc\r"),
            (std::vector<LogRecord>{{kTarget, Level::Debug, "[lbl] a"},
                                    {kTarget, Level::Debug, "[lbl] b"},
                                    {kTarget, Level::Debug, "[lbl] "},
                                    {kTarget, Level::Debug, "[lbl] c\r"}}));
  EXPECT_EQ(logged_for("x\ry\n", true),
            (std::vector<LogRecord>{{kTarget, Level::Warn, "[lbl] x\ry"}}));
  EXPECT_TRUE(logged_for("").empty());
}

TEST(LogChildOutputTest, LinesLongerThanTheBufferStayWhole) {
  std::string long_line(20000, 'x');
  long_line += "\xc3\xa9"; // a character split across reads must survive
  auto records = logged_for(long_line + "\nend\n");
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].message, "[lbl] " + long_line);
  EXPECT_EQ(records[1].message, "[lbl] end");
}

TEST(LogChildOutputTest, AnOverLongLineIsCutAtACharacterWithAMarker) {
  // A character straddles the cut: the line stops before it, so the kept text stays valid.
  std::string head(kMaxKeptLineBytes - 1, 'x');
  std::string line = head + "\xc3\xa9" + std::string(5'000'000, 'y');
  auto records = logged_for(line + "\nnext\n" + line);
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].message,
            fmt::format("[lbl] {} [line cut at {} bytes]", head, kMaxKeptLineBytes - 1));
  EXPECT_EQ(records[1].message, "[lbl] next");
  // The last line, without a line feed, is cut the same way.
  EXPECT_EQ(records[2].message, records[0].message);
}

TEST(LogChildOutputTest, InvalidTextStopsTheLogButCountsWhatCameBefore) {
  std::string bytes;
  for (int i = 0; i < 203; ++i)
    bytes += "ok\n";
  bytes += "\xff\n";
  bytes += "after\n";
  auto records = logged_for(bytes);
  ASSERT_EQ(records.size(), 203u);
  EXPECT_EQ(records[199], (LogRecord{kTarget, Level::Debug, "[lbl] ok"}));
  EXPECT_EQ(records[200].level, Level::Info);
  EXPECT_EQ(records[201], (LogRecord{kTarget, Level::Warn,
                                     "[lbl] failed to read script output: stream did not "
                                     "contain valid UTF-8"}));
  EXPECT_EQ(records[202],
            (LogRecord{kTarget, Level::Info, "[lbl] suppressed 3 additional output line(s)"}));
}

TEST(LogChildOutputTest, ReadErrorIsLoggedWithTheSystemsText) {
  fakes::CapturingLog log;
  // Reading a folder fails at once, as a broken pipe would.
  log_child_output("lbl", platform::UniqueFd(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)),
                   false);
  EXPECT_EQ(log.records(), (std::vector<LogRecord>{{kTarget, Level::Warn,
                                                    "[lbl] failed to read script output: Is a "
                                                    "directory"}}));
}

} // namespace
} // namespace desktop::process
