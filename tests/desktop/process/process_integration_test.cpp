#include "desktop/process/process.hpp"

#include "base/runtime/runtime.hpp"
#include "fakes/capturing_log.hpp"
#include "fakes/test_dirs.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>

namespace desktop::process {
namespace {

namespace fs = std::filesystem;
using base::log::Level;
using fakes::LogRecord;

const std::string kTarget(kProcessLogTarget);

std::string read_all(platform::UniqueFd fd) {
  std::string text;
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(fd.get(), buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
    if (n > 0)
      text.append(buffer, static_cast<std::size_t>(n));
  return text;
}

class SpawnCommandLineTest : public ::testing::Test {
protected:
  void SetUp() override {
    dir_ = fakes::test_dir_root(BF_TEST_BINARY_DIR) / "process-work" /
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "bin");
    // Prints each argument in brackets, then the variable named by $SHOW if any.
    write_script("bin/args", "for a in \"$@\"; do printf '[%s]' \"$a\"; done\n"
                             "[ -n \"$SHOW\" ] && eval \"printf ' %s' \\\"\\$$SHOW\\\"\"\n"
                             "exit 0");
  }
  void TearDown() override { fs::remove_all(dir_); }

  void write_script(const std::string& name, const std::string& body,
                    fs::perms perms = fs::perms(0755)) {
    std::ofstream(dir_ / name) << "#!/bin/sh\n" << body << "\n";
    fs::permissions(dir_ / name, perms);
  }

  // Output and exit code of a started line; the error message when it failed to start.
  std::pair<std::string, int> run(std::string_view source, const environment::EnvMap& vars = {},
                                  std::string_view kind = "hook") {
    auto child = spawn_command_line(source, dir_, vars, "pkg-hook:a/b:bf_prepare", kind);
    if (!child) {
      EXPECT_EQ(child.error().code, ErrorCode::InternalError);
      EXPECT_FALSE(child.error().status);
      return {child.error().message, -1000};
    }
    std::string out = read_all(child->take_stdout());
    return {out, child->wait().value().code};
  }

  fs::path dir_;
};

TEST_F(SpawnCommandLineTest, DirectStartWithArgumentsAndVariables) {
  fakes::CapturingLog log;
  environment::EnvMap vars{{"ZEL_PACKAGE_ROOT", dir_.string()}, {"SHOW", "ZEL_PACKAGE_ROOT"}};
  EXPECT_EQ(run("bin/args -c 'print(1)' \"$ZEL_PACKAGE_ROOT/x\" ''", vars),
            std::pair(fmt::format("[-c][print(1)][{}/x][] {}", dir_.string(), dir_.string()), 0));
  EXPECT_EQ(log.records(), (std::vector<LogRecord>{
                               {kTarget, Level::Debug,
                                "[pkg-hook:a/b:bf_prepare] direct-spawn: bin/args (4 args)"}}));

  // Bare names are searched, and the child's standard input is the null device.
  EXPECT_EQ(run("sh -c 'cat; exit 6'"), std::pair(std::string(), 6));
}

TEST_F(SpawnCommandLineTest, ShellRouteRunsTheLineUnchanged) {
  fakes::CapturingLog log;
  environment::EnvMap vars{{"WORD", "piped"}};
  EXPECT_EQ(run("echo \"$WORD\" | tr i I && exit 3", vars), std::pair(std::string("pIped\n"), 3));
  EXPECT_EQ(log.records(), (std::vector<LogRecord>{
                               {kTarget, Level::Debug,
                                "[pkg-hook:a/b:bf_prepare] using shell fallback: unquoted shell "
                                "metacharacter '|' in source"}}));
  // A quoted bar keeps the direct route.
  EXPECT_EQ(run("bin/args \"a | b\"").first, "[a | b]");
}

TEST_F(SpawnCommandLineTest, FailureMessages) {
  write_script("bin/plain-file", "exit 0", fs::perms(0644));
  struct Case {
    std::string_view source;
    std::string_view kind;
    std::string message;
  } cases[] = {
      {"tool \"abc", "hook", "Failed to parse hook: unterminated double-quoted string"},
      {"tool 'abc", "build", "Failed to parse build: unterminated single-quoted string"},
      {"tool abc\\", "script", "Failed to parse script: trailing backslash"},
      {"\"\" x", "script", "Failed to spawn script: command parsed to empty program name"},
      {"   ", "hook", "Failed to spawn hook: command parsed to empty program name"},
      {"bin/tool", "hook",
       "Failed to spawn hook: No such file or directory \u2014 no such file: "
       "bin/tool"},
      {"bf-no-such-tool-anywhere", "build", "Failed to spawn build: No such file or directory"},
      {"bin/plain-file", "hook",
       "Failed to spawn hook: Permission denied \u2014 could not execute " +
           (dir_ / "bin/plain-file").string()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(run(c.source, {}, c.kind), std::pair(c.message, -1000));
  }
}

TEST_F(SpawnCommandLineTest, AMissingWorkingFolderIsNamedNotTheProgram) {
  const fs::path gone = dir_ / "gone";
  for (std::string_view source : {"/bin/echo hi", "echo hi | cat"}) {
    SCOPED_TRACE(source);
    auto child = spawn_command_line(source, gone, {}, "proj-script:p1:x", "script");
    ASSERT_FALSE(child);
    EXPECT_EQ(child.error().message, "Failed to spawn script: cannot enter the working folder " +
                                         gone.string() + ": No such file or directory");
  }
  auto child = spawn_command_line("/bin/echo hi", dir_ / "bin/args", {}, "l", "hook");
  ASSERT_FALSE(child);
  EXPECT_EQ(child.error().message, "Failed to spawn hook: cannot enter the working folder " +
                                       (dir_ / "bin/args").string() + ": Not a directory");
}

class ScriptOutputTest : public SpawnCommandLineTest {
protected:
  // Runs the script line to its end, then stops the runtime so that its readers are done.
  int run_script(std::string_view source) {
    base::runtime::Runtime rt({.task_threads = 2});
    auto status = rt.spawn([&]() -> int {
                      auto child = spawn_script_process(source, dir_, {}, "proj-script:p1:build");
                      if (!child)
                        return -1000;
                      return child->wait().value().code;
                    }).get();
    rt.shutdown();
    return status;
  }
};

TEST_F(ScriptOutputTest, TwoHundredLinesPerPipeThenACount) {
  fakes::CapturingLog log;
  write_script("bin/chatty", "i=1; while [ $i -le 250 ]; do echo \"line $i\"; i=$((i+1)); done\n"
                             "echo 'bad thing' >&2; printf 'no feed' >&2");
  EXPECT_EQ(run_script("bin/chatty"), 0);

  std::vector<LogRecord> out, err;
  for (const auto& record : log.records()) {
    EXPECT_EQ(record.target, kTarget);
    if (record.message.find("direct-spawn") != std::string::npos)
      continue;
    (record.level == Level::Warn ? err : out).push_back(record);
  }
  ASSERT_EQ(out.size(), 202u);
  for (int i = 0; i < 200; ++i)
    EXPECT_EQ(out[i], (LogRecord{kTarget, Level::Debug,
                                 fmt::format("[proj-script:p1:build] line {}", i + 1)}));
  EXPECT_EQ(out[200], (LogRecord{kTarget, Level::Info,
                                 "[proj-script:p1:build] output exceeded 200 lines; further lines "
                                 "will be dropped from the log"}));
  EXPECT_EQ(out[201],
            (LogRecord{kTarget, Level::Info,
                       "[proj-script:p1:build] suppressed 50 additional output line(s)"}));
  EXPECT_EQ(err,
            (std::vector<LogRecord>{{kTarget, Level::Warn, "[proj-script:p1:build] bad thing"},
                                    {kTarget, Level::Warn, "[proj-script:p1:build] no feed"}}));
}

TEST_F(ScriptOutputTest, OutputThatIsNotTextIsReportedAndStillDrained) {
  fakes::CapturingLog log(Level::Info);
  // Far more than a pipe holds after the bad line: a reader that stopped reading would leave
  // the child blocked or killed by SIGPIPE.
  write_script("bin/latin1", "printf 'caf\\351\\n'\n"
                             "i=0; while [ $i -lt 2000 ]; do echo 'padding padding padding "
                             "padding padding padding padding padding'; i=$((i+1)); done");
  EXPECT_EQ(run_script("bin/latin1"), 0);
  EXPECT_EQ(log.records(), (std::vector<LogRecord>{
                               {kTarget, Level::Warn,
                                "[proj-script:p1:build] failed to read script output: stream did "
                                "not contain valid UTF-8"}}));
}

TEST_F(ScriptOutputTest, SilentChildLeavesNoReaderLines) {
  fakes::CapturingLog log(Level::Info);
  EXPECT_EQ(run_script("sh -c 'exit 2'"), 2);
  EXPECT_TRUE(log.records().empty());
}

TEST_F(ScriptOutputTest, StartFailureIsReturnedUnchanged) {
  base::runtime::Runtime rt({.task_threads = 1});
  auto message = rt.spawn([&] {
                     return spawn_script_process("bin/missing", dir_, {}, "l").error().message;
                   }).get();
  EXPECT_EQ(message, "Failed to spawn script: No such file or directory \u2014 no "
                     "such file: bin/missing");
}

} // namespace
} // namespace desktop::process
