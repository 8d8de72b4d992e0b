// The server program run as a client runs it, or run to its end with an input given whole: lines
// written to its standard input while it runs, its answers read as they come, and its end awaited.
// Optionally under an address-space limit, which caps how many threads (each with its stack) it can
// make.
#pragma once

#include "fakes/exec_line.hpp"
#include "fakes/test_time.hpp"
#include "platform/process/captured_output.hpp"
#include "platform/process/process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <condition_variable>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace mcp_test {

// The server run to its end with standard input from `in` (the null device unless given): how
// it ended and all it wrote; none when it could not be started or waited for.
inline std::optional<platform::CapturedOutput>
run_server(std::vector<std::string> args, std::map<std::string, std::string> env = {},
           platform::Stdio in = platform::Stdio::null()) {
  platform::SpawnOptions options;
  options.program = BF_MCP_SERVER;
  options.args = std::move(args);
  options.extra_env = std::move(env);
  options.in = std::move(in);
  options.out = platform::Stdio::pipe();
  options.err = platform::Stdio::pipe();
  auto child = platform::spawn(options);
  if (!child)
    return std::nullopt;
  auto output = platform::wait_with_output(*child);
  if (!output)
    return std::nullopt;
  return std::move(*output);
}

class McpProcess {
public:
  McpProcess(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
             std::optional<rlim_t> address_space = std::nullopt) {
    fakes::ExecLine line(BF_MCP_SERVER, args, env);
    int in[2];
    int out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0)
      return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(in[0], 0);
      ::dup2(out[1], 1);
      if (address_space) {
        const rlimit limit{*address_space, *address_space};
        ::setrlimit(RLIMIT_AS, &limit);
      }
      line.exec();
    }
    ::close(in[0]);
    ::close(out[1]);
    input_ = in[1];
    reader_ = std::thread([this, fd = out[0]] { read_answers(fd); });
  }
  ~McpProcess() {
    close_input();
    if (pid_ > 0 && !status_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (reader_.joinable())
      reader_.join();
  }
  McpProcess(const McpProcess&) = delete;
  McpProcess& operator=(const McpProcess&) = delete;

  int pid() const { return pid_; }

  void send(const std::string& line) { send_bytes(line + "\n"); }
  // Bytes as they are, a line's end or not.
  void send_bytes(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t n = ::write(input_, bytes.data(), bytes.size());
      if (n <= 0)
        return;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
  }
  void send(const nlohmann::json& message) { send(message.dump()); }

  void close_input() {
    if (input_ >= 0)
      ::close(input_);
    input_ = -1;
  }

  // The answer to `id` once it has come, within `limit` (scaled).
  std::optional<nlohmann::json> answer_to(const nlohmann::json& id,
                                          std::chrono::milliseconds limit) {
    std::unique_lock guard(lock_);
    std::optional<nlohmann::json> found;
    changed_.wait_for(guard, fakes::scaled(limit), [&] {
      for (const auto& answer : answers_)
        if (answer["id"] == id)
          found = answer;
      return found.has_value();
    });
    return found;
  }
  // Whether `count` answers have come within `limit` (scaled).
  bool answers_reach(std::size_t count, std::chrono::milliseconds limit) {
    std::unique_lock guard(lock_);
    return changed_.wait_for(guard, fakes::scaled(limit), [&] { return answers_.size() >= count; });
  }
  std::vector<nlohmann::json> answers() {
    std::scoped_lock guard(lock_);
    return answers_;
  }

  // How it ended (the exit code, or minus the signal), once it has within `limit` (scaled).
  std::optional<int> end_within(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + fakes::scaled(limit);
    while (!status_ && std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_)
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
      else
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return status_;
  }

  // The threads the process has now, from /proc.
  int threads() const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    for (std::string line; std::getline(status, line);)
      if (line.starts_with("Threads:"))
        return std::stoi(line.substr(8));
    return -1;
  }

private:
  void read_answers(int fd) {
    std::string pending;
    char buffer[64 * 1024];
    for (;;) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR)
        continue;
      if (n <= 0)
        break;
      pending.append(buffer, static_cast<std::size_t>(n));
      std::size_t end;
      while ((end = pending.find('\n')) != std::string::npos) {
        auto answer = nlohmann::json::parse(pending.substr(0, end), nullptr, false);
        pending.erase(0, end + 1);
        std::scoped_lock guard(lock_);
        answers_.push_back(std::move(answer));
        changed_.notify_all();
      }
    }
    ::close(fd);
  }

  int pid_ = -1;
  int input_ = -1;
  std::optional<int> status_;
  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<nlohmann::json> answers_; // guarded by lock_
  std::thread reader_;
};

} // namespace mcp_test
