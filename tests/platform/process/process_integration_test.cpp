#include "fakes/test_time.hpp"
#include "platform/process/process.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <thread>

namespace platform {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string read_all(UniqueFd fd) {
  std::string text;
  char buffer[4096];
  for (;;) {
    ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n > 0) {
      text.append(buffer, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR)
      continue;
    return text;
  }
}

class ProcessTest : public ::testing::Test {
protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("bf-process-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path write_script(const std::string& name, const std::string& body,
                        fs::perms perms = fs::perms(0755)) {
    fs::path path = dir_ / name;
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    fs::permissions(path, perms);
    return path;
  }

  // Runs `sh -c script` with its output piped and returns the output and status.
  std::pair<std::string, ExitStatus> run_sh(const std::string& script, SpawnOptions options = {}) {
    options.program = "/bin/sh";
    options.args = {"-c", script};
    options.out = Stdio::pipe();
    auto child = spawn(options);
    EXPECT_TRUE(child) << (child ? "" : child.error().message());
    if (!child)
      return {};
    std::string out = read_all(child->take_stdout());
    auto status = child->wait();
    EXPECT_TRUE(status);
    return {out, status.value_or(ExitStatus{})};
  }

  fs::path dir_;
};

TEST_F(ProcessTest, ExitCodesAndSignalsAreKeptApart) {
  EXPECT_EQ(run_sh("exit 0").second.code, 0);
  EXPECT_EQ(run_sh("exit 3").second.code, 3);
  EXPECT_EQ(run_sh("exit 255").second.code, 255);
  ExitStatus crashed = run_sh("kill -SEGV $$").second;
  EXPECT_EQ(crashed.code, -SIGSEGV);
  EXPECT_EQ(crashed.signal(), SIGSEGV);
  EXPECT_FALSE(crashed.success());
}

TEST_F(ProcessTest, KilledChildReportsTheSignalAndWaitingAgainGivesTheSameStatus) {
  auto child = spawn({.program = "sleep", .args = {"30"}});
  ASSERT_TRUE(child) << child.error().message();
  auto early = child->wait_for(fakes::scaled(20ms));
  ASSERT_TRUE(early);
  EXPECT_FALSE(*early);

  // Killing from another thread while this one waits.
  std::thread killer([&] {
    std::this_thread::sleep_for(20ms);
    EXPECT_TRUE(child->kill());
  });
  auto status = child->wait();
  killer.join();
  ASSERT_TRUE(status);
  EXPECT_EQ(status->code, -SIGKILL);
  EXPECT_EQ(child->try_wait().value(), *status);
  EXPECT_TRUE(child->kill()); // already ended: not an error
}

TEST_F(ProcessTest, EnvironmentFolderAndStreams) {
  setenv("BF_PROCESS_TEST_OWN", "inherited", 1);
  SpawnOptions options;
  options.extra_env = {{"BF_EXTRA", "x y"}, {"BF_PROCESS_TEST_OWN", "overridden"}};
  options.working_dir = dir_;
  auto [out, status] =
      run_sh("printf '%s|%s|%s' \"$BF_EXTRA\" \"$BF_PROCESS_TEST_OWN\" \"$PWD\"", options);
  EXPECT_EQ(status.code, 0);
  EXPECT_EQ(out, "x y|overridden|" + dir_.string());

  // A full environment replaces the inherited one.
  options = {};
  options.env = std::map<std::string, std::string>{{"ONLY", "1"}};
  out = run_sh("printf '%s|%s' \"$ONLY\" \"${BF_PROCESS_TEST_OWN:-unset}\"", options).first;
  EXPECT_EQ(out, "1|unset");
  unsetenv("BF_PROCESS_TEST_OWN");

  // Standard input from a file, output to a file, error to the null device.
  std::ofstream(dir_ / "in.txt") << "from file";
  auto child = spawn({.program = "/bin/sh",
                      .args = {"-c", "cat; echo oops >&2"},
                      .in = Stdio::file(dir_ / "in.txt"),
                      .out = Stdio::file(dir_ / "out.txt"),
                      .err = Stdio::null()});
  ASSERT_TRUE(child);
  EXPECT_EQ(child->wait()->code, 0);
  std::ifstream written(dir_ / "out.txt");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}), "from file");
}

TEST_F(ProcessTest, BareNamesAreSearchedAlongTheChildsPathFirst) {
  fs::create_directories(dir_ / "bin");
  write_script("bin/bf-helper-tool", "echo helper \"$@\"");
  SpawnOptions options{.program = "bf-helper-tool", .args = {"a b"}};
  options.extra_env = {{"PATH", (dir_ / "bin").string()}};
  options.out = Stdio::pipe();
  auto child = spawn(options);
  ASSERT_TRUE(child) << child.error().message();
  EXPECT_EQ(read_all(child->take_stdout()), "helper a b\n");
  EXPECT_EQ(child->wait()->code, 0);

  // The own PATH still applies after the child's.
  options = {.program = "sh", .args = {"-c", "exit 4"}};
  options.extra_env = {{"PATH", (dir_ / "bin").string()}};
  EXPECT_EQ(spawn(options)->wait()->code, 4);
}

TEST_F(ProcessTest, StartFailuresCarryTheirKind) {
  struct Case {
    std::string program;
    SpawnError::Kind kind;
  } cases[] = {
      {(dir_ / "missing").string(), SpawnError::Kind::NotFound},
      {"bf-no-such-program-anywhere", SpawnError::Kind::NotFound},
      {write_script("not-executable", "exit 0", fs::perms(0644)).string(),
       SpawnError::Kind::PermissionDenied},
      {dir_.string(), SpawnError::Kind::PermissionDenied},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    auto child = spawn({.program = c.program});
    ASSERT_FALSE(child);
    EXPECT_EQ(child.error().kind, c.kind);
  }
  EXPECT_EQ(spawn({.program = dir_ / "missing"}).error().message(), "No such file or directory");
  // A folder that cannot be entered is told apart from a missing program.
  auto moved = spawn({.program = "/bin/sh", .working_dir = dir_ / "missing"});
  ASSERT_FALSE(moved);
  EXPECT_EQ(moved.error().kind, SpawnError::Kind::WorkingFolder);
  EXPECT_EQ(moved.error().message(), "cannot enter the working folder " +
                                         (dir_ / "missing").string() +
                                         ": No such file or directory");
  // A relative program is taken from the child's folder.
  write_script("local-tool", "exit 7");
  EXPECT_EQ(spawn({.program = "./local-tool", .working_dir = dir_})->wait()->code, 7);
}

TEST_F(ProcessTest, OnlyTheStandardStreamsReachTheChild) {
  // Opened without close-on-exec on purpose, as a careless library might.
  int leaky = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(leaky, 0);
  // Standard input is set explicitly: the test program's own may be closed.
  auto [out, status] = run_sh("ls /proc/$$/fd", {.in = Stdio::null(), .err = Stdio::null()});
  ::close(leaky);
  EXPECT_EQ(status.code, 0);
  EXPECT_EQ(out, "0\n1\n2\n");
}

TEST_F(ProcessTest, DetachedChildOutlivesItsHandleInASessionOfItsOwn) {
  int pid;
  {
    auto child = spawn({.program = "sleep", .args = {"30"}, .new_session = true});
    ASSERT_TRUE(child);
    pid = child->pid();
  }
  EXPECT_TRUE(is_alive(pid));
  EXPECT_EQ(::getsid(pid), pid);
  EXPECT_NE(::getsid(pid), ::getsid(0));
  auto exe = executable_path(pid);
  ASSERT_TRUE(exe);
  EXPECT_EQ(exe->filename(), "sleep");

  ASSERT_TRUE(kill_process(pid));
  EXPECT_TRUE(fakes::eventually([&] { return !is_alive(pid); }, 5s));
  EXPECT_FALSE(is_alive(0));
  EXPECT_FALSE(executable_path(-1));
}

} // namespace
} // namespace platform
