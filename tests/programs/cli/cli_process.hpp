// Runs the client program to its end for a test, the way a person or a script does: with its
// output in a pipe, or on a pseudo-terminal; standard input from a given text.
#pragma once

#include "fakes/exec_line.hpp"
#include "fakes/test_time.hpp"
#include "platform/process/captured_output.hpp"
#include "platform/process/process.hpp"

#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace cli_test {

struct CliRun {
  int code = -1;
  std::string out;
  std::string err;
};

inline std::ostream& operator<<(std::ostream& os, const CliRun& run) {
  return os << "exit " << run.code << "\nstdout: " << run.out << "\nstderr: " << run.err;
}

// Output piped; `input` on standard input (through a file, as a shell's `<` gives it).
inline CliRun run_piped(const std::vector<std::string>& args,
                        const std::map<std::string, std::string>& env = {},
                        const std::string& input = "") {
  const auto input_file =
      std::filesystem::temp_directory_path() / ("bf-cli-input-" + std::to_string(::getpid()));
  std::ofstream(input_file, std::ios::binary) << input;
  platform::SpawnOptions options;
  options.program = BF_CLI_PROGRAM;
  options.args = args;
  options.extra_env = env;
  options.in = platform::Stdio::file(input_file);
  options.out = platform::Stdio::pipe();
  options.err = platform::Stdio::pipe();
  CliRun run;
  auto child = platform::spawn(options);
  if (!child)
    return run;
  // A client that hangs fails its test in good time, ended by a signal, rather than at the
  // test run's own limit.
  std::mutex lock;
  std::condition_variable ended;
  bool done = false;
  std::thread watchdog([&] {
    std::unique_lock guard(lock);
    if (!ended.wait_for(guard, fakes::scaled(std::chrono::seconds(60)), [&] { return done; }))
      (void)child->kill();
  });
  auto output = platform::wait_with_output(*child);
  {
    std::scoped_lock guard(lock);
    done = true;
  }
  ended.notify_all();
  watchdog.join();
  std::filesystem::remove(input_file);
  if (!output)
    return run;
  return {output->status.code, output->out, output->err};
}

// Standard output and standard error on a pseudo-terminal; what it showed, without the
// terminal's carriage returns.
inline CliRun run_on_terminal(const std::vector<std::string>& args,
                              const std::map<std::string, std::string>& env = {}) {
  fakes::ExecLine line(BF_CLI_PROGRAM, args, env);
  int master = -1;
  const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
  if (pid == 0) {
    line.exec();
  }
  CliRun run;
  if (pid < 0)
    return run;
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(master, buffer, sizeof buffer);
    if (got > 0) {
      run.out.append(buffer, static_cast<std::size_t>(got));
      continue;
    }
    if (got < 0 && errno == EINTR)
      continue;
    break; // EIO once the child has closed its side
  }
  ::close(master);
  int status = 0;
  ::waitpid(pid, &status, 0);
  run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::erase(run.out, '\r');
  return run;
}

// Standard output into a pipe whose reader is already gone, as `| head -0` leaves it;
// standard error piped.
inline CliRun run_into_closed_pipe(const std::vector<std::string>& args,
                                   const std::map<std::string, std::string>& env) {
  int out[2];
  int err[2];
  CliRun run;
  if (::pipe(out) != 0 || ::pipe(err) != 0)
    return run;
  ::close(out[0]);
  fakes::ExecLine line(BF_CLI_PROGRAM, args, env);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    line.exec();
  }
  ::close(out[1]);
  ::close(err[1]);
  char buffer[4096];
  for (ssize_t got; (got = ::read(err[0], buffer, sizeof buffer)) != 0;) {
    if (got > 0)
      run.err.append(buffer, static_cast<std::size_t>(got));
    else if (errno != EINTR)
      break;
  }
  ::close(err[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

} // namespace cli_test
