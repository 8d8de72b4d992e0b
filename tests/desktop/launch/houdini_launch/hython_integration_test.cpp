// Headless runs under the fake hython: the output returned and its bound, the time limit and the
// memory watchdog, and the refusals that come before anything is prepared.
#include "launch_fixture.hpp"

#include "desktop/commands/launch/hython_commands.hpp"

#include "platform/process/process_id.hpp"

namespace desktop::launch {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class Hython : public launch_test::LaunchFixture {
protected:
  Hython() { add_project("p1"); }
  std::expected<HythonResult, AppError> run(std::optional<std::string> code,
                                            std::optional<std::uint64_t> timeout = {},
                                            std::optional<std::uint64_t> memory = {}) {
    return commands::launch::run_hython(context(), "p1", std::move(code), std::nullopt,
                                        std::nullopt, false, timeout, memory);
  }
  // The temporary scripts of this program's runs, wherever they were left.
  std::size_t temp_scripts() {
    const std::string mine = "bf-hython-" + std::to_string(platform::current_process_id()) + "-";
    std::size_t count = 0;
    for (const auto& entry : fs::directory_iterator(fs::temp_directory_path()))
      count += entry.path().filename().string().starts_with(mine);
    return count;
  }
};

TEST_F(Hython, ReturnsWhatThePythonPrinted) {
  const std::size_t before = temp_scripts();
  auto result = run("import os, sys\nprint('hi')\nsys.stderr.buffer.write(b'\\xff\\n')\n"
                    "print(os.environ['BF_HYTHON'], os.environ['BF_PROJECT_SCOPE'])");
  ASSERT_TRUE(result.has_value()) << result.error().message;
  EXPECT_EQ(result->exit_code, 0);
  EXPECT_EQ(result->stdout_text, "hi\n1 personal\n");
  EXPECT_EQ(result->stderr_text, "\xEF\xBF\xBD\n");
  EXPECT_FALSE(result->timed_out);
  EXPECT_FALSE(result->mem_killed);
  EXPECT_EQ(result->hython_path, install.hython().string());
  EXPECT_EQ(temp_scripts(), before) << "the inline script is removed";

  auto exit3 = run("import sys; sys.exit(3)", std::nullopt, 0);
  ASSERT_TRUE(exit3.has_value());
  EXPECT_EQ(exit3->exit_code, 3);
  EXPECT_EQ(exit3->peak_memory_mb, 0u);
}

TEST_F(Hython, LimitsEndTheRunWithoutAnExitCode) {
  auto slow = run("import time\ntime.sleep(30)", 1);
  ASSERT_TRUE(slow.has_value());
  EXPECT_TRUE(slow->timed_out);
  EXPECT_FALSE(slow->mem_killed);
  EXPECT_FALSE(slow->exit_code);
  EXPECT_EQ(slow->stderr_text.find("[brackenfold]"), std::string::npos);
  EXPECT_LT(std::chrono::milliseconds(slow->duration_ms), fakes::scaled(10s));

  auto greedy = run("import time\nblock = bytearray(600 * 1024 * 1024)\n"
                    "for i in range(0, len(block), 4096): block[i] = 1\n"
                    "print('allocated', flush=True)\ntime.sleep(30)",
                    // Only the watchdog is to end this run; the time limit stays out of its way.
                    fakes::scaled(60s).count() / 1000, 256);
  ASSERT_TRUE(greedy.has_value());
  EXPECT_TRUE(greedy->mem_killed);
  EXPECT_FALSE(greedy->timed_out);
  EXPECT_FALSE(greedy->exit_code);
  EXPECT_GT(greedy->peak_memory_mb, 256u);
  EXPECT_NE(greedy->stderr_text.find(
                "[brackenfold] run killed by memory watchdog: RSS exceeded 256 MB (peak sampled "),
            std::string::npos);
}

TEST_F(Hython, OutputPastItsBoundIsCutWithANoteWhileTheRunEnds) {
  auto flood = run("import sys\nsys.stdout.write('x' * (17 * 1024 * 1024))\nsys.stdout.flush()\n"
                   "sys.stderr.write('done')",
                   std::nullopt, 0);
  ASSERT_TRUE(flood.has_value()) << flood.error().message;
  EXPECT_EQ(flood->exit_code, 0) << "the pipe is drained to its end";
  const std::size_t bound = 16 * 1024 * 1024;
  ASSERT_GT(flood->stdout_text.size(), bound);
  EXPECT_EQ(flood->stdout_text.find_first_not_of('x'), bound);
  EXPECT_EQ(flood->stdout_text.substr(bound), "\n[brackenfold] output cut at 16 MiB\n");
  EXPECT_EQ(flood->stderr_text, "done");
}

TEST_F(Hython, RefusesBadArgumentsFirst) {
  auto both = commands::launch::run_hython(context(), "no-such-project", "print(1)", "/x.py",
                                           std::nullopt, std::nullopt, std::nullopt, std::nullopt);
  ASSERT_FALSE(both.has_value());
  EXPECT_EQ(both.error().message, "run_hython: provide either `code` or `script_path`, not both");
  auto neither =
      commands::launch::run_hython(context(), "p1", std::nullopt, std::nullopt, std::nullopt,
                                   std::nullopt, std::nullopt, std::nullopt);
  ASSERT_FALSE(neither.has_value());
  EXPECT_EQ(neither.error().message, "run_hython: one of `code` or `script_path` is required");
  auto missing =
      commands::launch::run_hython(context(), "p1", std::nullopt, "/no/such/script.py",
                                   std::nullopt, std::nullopt, std::nullopt, std::nullopt);
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().message, "run_hython: script not found: /no/such/script.py");
}

} // namespace
} // namespace desktop::launch
