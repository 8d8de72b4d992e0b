// What UI tests stand on: a private X server (Xvfb on a free display it picks itself; start-up
// waits on the display number it writes when ready) made the display of the test process,
// and background programs stopped with their fixture.
#pragma once

#include "fakes/test_time.hpp"

#include <chrono>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

namespace webview_test {

inline std::optional<std::string> find_program(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= dirs.size()) {
    const auto end = dirs.find(':', start);
    const std::string dir = dirs.substr(start, end - start);
    const std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0)
      return candidate;
    if (end == std::string::npos)
      break;
    start = end + 1;
  }
  return std::nullopt;
}

class Xvfb {
public:
  Xvfb(const Xvfb&) = delete;
  Xvfb(Xvfb&& other) noexcept : pid_(other.pid_), display_(std::move(other.display_)) {
    other.pid_ = -1;
  }
  ~Xvfb() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }

  static std::expected<Xvfb, std::string> start(const std::string& program,
                                                std::chrono::milliseconds timeout) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
      return std::unexpected(std::string("pipe failed"));
    const pid_t pid = ::fork();
    if (pid < 0)
      return std::unexpected(std::string("fork failed"));
    if (pid == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);
      ::fcntl(fds[1], F_SETFD, 0);
      const int null = ::open("/dev/null", O_WRONLY);
      if (null >= 0) {
        ::dup2(null, 1);
        ::dup2(null, 2);
      }
      const std::string fd = std::to_string(fds[1]);
      // No reset when the last client leaves: a test starts the program again as soon as the
      // one before has ended, and a client that connects while the server resets is dropped
      // ("cannot open display").
      ::execl(program.c_str(), program.c_str(), "-displayfd", fd.c_str(), "-nolisten", "tcp",
              "-noreset", "-screen", "0", "1280x1024x24", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    Xvfb server(pid);
    std::string digits;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0)
        break;
      pollfd p{fds[0], POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left.count())) <= 0)
        break;
      char c = 0;
      if (::read(fds[0], &c, 1) != 1 || c == '\n')
        break;
      digits += c;
    }
    ::close(fds[0]);
    if (digits.empty())
      return std::unexpected(std::string("Xvfb did not report a display"));
    server.display_ = ":" + digits;
    return server;
  }

  const std::string& display() const { return display_; }

private:
  explicit Xvfb(pid_t pid) : pid_(pid) {}
  pid_t pid_ = -1;
  std::string display_;
};

// A program running beside the test, its output discarded or appended to a file; ended when the
// fixture goes.
class BackgroundProcess {
public:
  BackgroundProcess(const BackgroundProcess&) = delete;
  BackgroundProcess(BackgroundProcess&& other) noexcept : pid_(other.pid_) { other.pid_ = -1; }
  ~BackgroundProcess() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }

  static std::expected<BackgroundProcess, std::string>
  start(const std::string& program, std::vector<std::string> args,
        const std::filesystem::path& output = "/dev/null") {
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (auto& a : args)
      argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0)
      return std::unexpected(std::string("fork failed"));
    if (pid == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);
      const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
      if (out >= 0) {
        ::dup2(out, 1);
        ::dup2(out, 2);
      }
      ::execv(program.c_str(), argv.data());
      ::_exit(127);
    }
    return BackgroundProcess(pid);
  }

  // Asks the program to end without waiting for it; the object still waits for it when it goes.
  void ask_to_end() const {
    if (pid_ > 0)
      ::kill(pid_, SIGTERM);
  }

private:
  explicit BackgroundProcess(pid_t pid) : pid_(pid) {}
  pid_t pid_ = -1;
};

// The environment a web view needs under Xvfb in a container.
inline void use_display(const std::string& display) {
  ::setenv("DISPLAY", display.c_str(), 1);
  ::setenv("GDK_BACKEND", "x11", 1);
  ::unsetenv("WAYLAND_DISPLAY");
  ::setenv("NO_AT_BRIDGE", "1", 1);
  ::setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 1);
  // CI runs as root in a container where the web process sandbox cannot start; the tests load
  // only their own embedded pages.
  ::setenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS", "1", 1);
}

// Starts a private X server and makes it the display of this process and its children.
inline std::expected<Xvfb, std::string> start_private_display(const std::string& xvfb_program) {
  using namespace std::chrono_literals;
  auto server = Xvfb::start(xvfb_program, fakes::scaled(15s));
  if (server)
    use_display(server->display());
  return server;
}

// A test with a private X server of its own for its whole run; skipped where Xvfb is not
// installed.
class PrivateDisplayTest : public ::testing::Test {
protected:
  void SetUp() override {
    const auto program = find_program("Xvfb");
    if (!program)
      GTEST_SKIP() << "Xvfb is not installed";
    auto server = start_private_display(*program);
    ASSERT_TRUE(server.has_value()) << server.error();
    xvfb_.emplace(std::move(*server));
  }

  std::optional<Xvfb> xvfb_;
};

} // namespace webview_test
