// Runs the real `zel` for a test: its exit status and what it wrote to each stream. Every run
// has a deadline of its own: a zel that waits without end (on a pipe, on a device) is ended
// there and fails the test at once, instead of holding it until the test run's own limit.
#pragma once

#include "fakes/test_time.hpp"
#include "platform/fs/file.hpp"
#include "platform/process/process.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace zel_test {

struct ZelRun {
  int code = -1;
  std::string out;
  std::string err;
};

// How long a zel command that needs no network or large file may take, before scaling.
inline constexpr std::chrono::seconds kZelDeadline{60};

inline ZelRun run_zel(std::vector<std::string> args, const std::filesystem::path& cwd = {},
                      std::chrono::seconds deadline = kZelDeadline,
                      std::map<std::string, std::string> env = {}, std::string program = BF_ZEL) {
  platform::SpawnOptions options;
  options.program = std::move(program);
  options.args = std::move(args);
  options.working_dir = cwd;
  options.extra_env = std::move(env);
  options.in = platform::Stdio::null();
  options.out = platform::Stdio::pipe();
  options.err = platform::Stdio::pipe();
  const std::string shown = ::testing::PrintToString(options.args);
  auto child = platform::spawn(options);
  EXPECT_TRUE(child) << (child ? "" : child.error().message());
  if (!child)
    return {};
  ZelRun run;
  auto drain = [](platform::UniqueFd fd, std::string& into) {
    char buffer[64 * 1024];
    for (;;) {
      auto n = platform::fs::read_some(fd.get(), buffer, sizeof buffer);
      if (!n || *n == 0)
        return;
      into.append(buffer, *n);
    }
  };
  std::jthread out(drain, child->take_stdout(), std::ref(run.out));
  std::jthread err(drain, child->take_stderr(), std::ref(run.err));
  auto status = child->wait_for(fakes::scaled(deadline));
  EXPECT_TRUE(status);
  if (status && !*status) {
    ADD_FAILURE() << "zel " << shown << " did not end within " << deadline.count()
                  << " s (scaled); ended it";
    (void)child->kill();
    (void)child->wait();
  }
  out.join();
  err.join();
  if (status && *status)
    run.code = (*status)->code;
  return run;
}

} // namespace zel_test
