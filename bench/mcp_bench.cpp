// brackenfold-desktop-mcp against the remote-control API it fronts:
//  - its start: from starting the process to its answer to `initialize`;
//  - a tools/call of a no-op command through it (a line in on standard input, the server's call
//    to /v1/invoke over its kept connection, a line out) against the same call sent straight
//    to /v1/invoke on a kept-alive connection, in blocks of 100 round trips taking turns, for
//    sessions_list with no session (a no-op on the blocking pool), get_minimize_to_tray (a no-op
//    on the connection's thread) and get_remote_session_compat (a settings read from the
//    database); beside them, the same call through the shared client in this process, which
//    tells the HTTP client's share from the server's;
//  - the same call through mcp_relay, a minimal stdio relay (a line in, a POST to /v1/invoke over
//    one kept connection, the body out), taking turns with the other two: "ratio
//    tools_call_over_relay" is what the server costs beyond any stdio process that relays, and
//    "ratio relay_over_direct" what such a process costs at all.
//   mcp_bench [ROUND_TRIPS]   (default 5,000 a side and command; 100 starts)
#include "machine_load.hpp"
#include "programs/remote_client/remote_client.hpp"
#include "remote_api_host.hpp"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {

// A program that answers lines on its standard output, as Claude Code runs the server: its
// standard input and output on pipes of ours.
class StdioPeer {
public:
  explicit StdioPeer(std::vector<std::string> words) {
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0)
      bench::fail("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (auto& word : words)
      argv.push_back(word.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, words[0].c_str(), &actions, nullptr, argv.data(), environ) != 0)
      bench::fail("cannot start " + words[0]);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    to_ = in[1];
    from_ = out[0];
  }
  ~StdioPeer() {
    ::close(to_);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    ::close(from_);
  }
  StdioPeer(const StdioPeer&) = delete;
  StdioPeer& operator=(const StdioPeer&) = delete;

  // Sends one message and reads the next line the server writes.
  std::string exchange(const std::string& line) {
    const std::string message = line + "\n";
    for (std::size_t sent = 0; sent < message.size();) {
      const ssize_t n = ::write(to_, message.data() + sent, message.size() - sent);
      if (n <= 0)
        bench::fail("the server's input closed");
      sent += static_cast<std::size_t>(n);
    }
    for (;;) {
      if (const auto end = buffer_.find('\n'); end != std::string::npos) {
        std::string answer = buffer_.substr(0, end);
        buffer_.erase(0, end + 1);
        return answer;
      }
      char chunk[16384];
      const ssize_t n = ::read(from_, chunk, sizeof chunk);
      if (n <= 0)
        bench::fail("the server's output closed");
      buffer_.append(chunk, static_cast<std::size_t>(n));
    }
  }

private:
  pid_t pid_ = 0;
  int to_ = -1;
  int from_ = -1;
  std::string buffer_;
};

// The server as Claude Code starts it.
StdioPeer mcp_server(const bench::fs::path& token_file, std::uint16_t port) {
  ::setenv("BF_REMOTE_API_PORT", std::to_string(port).c_str(), 1);
  return StdioPeer({BF_MCP_SERVER, "--token-file", token_file.string()});
}

const std::string kInitialize =
    R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":"2025-11-25",)"
    R"("capabilities":{},"clientInfo":{"name":"bench","version":"1"}}})";

// Milliseconds from starting `curl --version` to its end: a process start of a program on the
// same HTTP library, for a peer of the server's start on this machine.
double curl_version_ms() {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  std::string program = "/usr/bin/curl", flag = "--version";
  char* argv[] = {program.data(), flag.data(), nullptr};
  const auto start = bench::Clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ) != 0)
    bench::fail("cannot start curl");
  int status = 0;
  ::waitpid(pid, &status, 0);
  posix_spawn_file_actions_destroy(&actions);
  return bench::micros_since(start) / 1000;
}

void measure_start(const bench::RemoteApiHost& host, const bench::fs::path& token_file) {
  std::vector<double> ms, curl_ms;
  for (int i = 0; i < 100; ++i) {
    const auto start = bench::Clock::now();
    StdioPeer server = mcp_server(token_file, host.port());
    const std::string answer = server.exchange(kInitialize);
    ms.push_back(bench::micros_since(start) / 1000);
    if (answer.find(R"("protocolVersion":"2025-11-25")") == std::string::npos)
      bench::fail("unexpected initialize answer " + answer);
    curl_ms.push_back(curl_version_ms());
  }
  fmt::print("start to initialize answer: p50 {:.2f} ms, p90 {:.2f} ms; curl --version start to "
             "end p50 {:.2f} ms, p90 {:.2f} ms (100 starts each, in turn) {}\n",
             bench::percentile(ms, 0.5), bench::percentile(ms, 0.9),
             bench::percentile(curl_ms, 0.5), bench::percentile(curl_ms, 0.9), bench::load_note());
}

void measure_call(bench::RemoteApiHost& host, StdioPeer& server, StdioPeer& relay,
                  const std::string& command, int trips) {
  const std::string direct_request = host.request(fmt::format(R"({{"command":"{}"}})", command));
  bench::KeepAliveClient direct(host.port());
  // Both sides must bring back what the command answers.
  const std::string answer = direct.exchange(direct_request).body;
  const std::string expected = fmt::format(
      R"("content":[{{"text":{},"type":"text"}}],"isError":false)", nlohmann::json(answer).dump());
  int id = 1;
  const auto through_mcp = [&](int n, std::vector<double>& out) {
    for (int i = 0; i < n; ++i) {
      const std::string line = fmt::format(
          R"({{"jsonrpc":"2.0","id":{},"method":"tools/call","params":{{"name":"{}","arguments":{{}}}}}})",
          id++, command);
      const auto start = bench::Clock::now();
      const std::string reply = server.exchange(line);
      out.push_back(bench::micros_since(start));
      if (reply.find(expected) == std::string::npos)
        bench::fail("unexpected tool answer " + reply);
    }
  };
  const std::string relay_line = fmt::format(R"({{"command":"{}","args":{{}}}})", command);
  const auto through_relay = [&](int n, std::vector<double>& out) {
    for (int i = 0; i < n; ++i) {
      const auto start = bench::Clock::now();
      const std::string reply = relay.exchange(relay_line);
      out.push_back(bench::micros_since(start));
      if (reply != answer)
        bench::fail("unexpected relay answer " + reply);
    }
  };
  programs::remote_client::RemoteClient shared_client({host.token(), std::nullopt}, host.port());
  const auto through_client = [&](int n, std::vector<double>& out) {
    for (int i = 0; i < n; ++i) {
      const auto start = bench::Clock::now();
      const auto reply = shared_client.invoke(command, "{}");
      out.push_back(bench::micros_since(start));
      if (!reply || *reply != answer)
        bench::fail("unexpected client answer");
    }
  };
  const auto straight = [&](int n, std::vector<double>& out) {
    for (int i = 0; i < n; ++i) {
      const auto start = bench::Clock::now();
      const auto reply = direct.exchange(direct_request);
      out.push_back(bench::micros_since(start));
      if (reply.status != 200 || reply.body != answer)
        bench::fail(fmt::format("unexpected answer {} {}", reply.status, reply.body));
    }
  };
  std::vector<double> warm, mcp_times, direct_times, relay_times, client_times, block_ratios,
      over_relay, relay_over_direct;
  through_mcp(500, warm);
  straight(500, warm);
  through_relay(500, warm);
  constexpr int kBlock = 100;
  for (int block = 0; block * kBlock < trips; ++block) {
    std::vector<double> a, b, r;
    // The three take turns in a rotating order, so that no side always runs first.
    for (int turn = 0; turn < 3; ++turn) {
      switch ((block + turn) % 3) {
      case 0: through_mcp(kBlock, a); break;
      case 1: straight(kBlock, b); break;
      default: through_relay(kBlock, r); break;
      }
    }
    through_client(kBlock, client_times);
    block_ratios.push_back(bench::percentile(a, 0.5) / bench::percentile(b, 0.5));
    over_relay.push_back(bench::percentile(a, 0.5) / bench::percentile(r, 0.5));
    relay_over_direct.push_back(bench::percentile(r, 0.5) / bench::percentile(b, 0.5));
    mcp_times.insert(mcp_times.end(), a.begin(), a.end());
    direct_times.insert(direct_times.end(), b.begin(), b.end());
    relay_times.insert(relay_times.end(), r.begin(), r.end());
  }
  const double mcp_p50 = bench::percentile(mcp_times, 0.5);
  const double direct_p50 = bench::percentile(direct_times, 0.5);
  fmt::print("tools/call {}: through the server p50 {:.1f} us p99 {:.1f} us; straight to "
             "/v1/invoke p50 {:.1f} us p99 {:.1f} us; ratio of p50s {:.2f}x, median of block "
             "ratios {:.2f}x (goal <= 1.3x) {}\n",
             command, mcp_p50, bench::percentile(mcp_times, 0.99), direct_p50,
             bench::percentile(direct_times, 0.99), mcp_p50 / direct_p50,
             bench::percentile(block_ratios, 0.5), bench::load_note());
  fmt::print("  of which the shared client's call in-process: p50 {:.1f} us p99 {:.1f} us\n",
             bench::percentile(client_times, 0.5), bench::percentile(client_times, 0.99));
  const double relay_p50 = bench::percentile(relay_times, 0.5);
  fmt::print("median relay {} p50 {:.1f} us p99 {:.1f} us {}\n", command, relay_p50,
             bench::percentile(relay_times, 0.99), bench::load_note());
  // One line a figure that starts with "ratio", for whatever reads the figures.
  fmt::print("ratio tools_call_over_relay {} p50 {:.2f}x median of blocks {:.2f}x (goal at most "
             "1.3x) {}\n",
             command, mcp_p50 / relay_p50, bench::percentile(over_relay, 0.5), bench::load_note());
  fmt::print("ratio relay_over_direct {} p50 {:.2f}x median of blocks {:.2f}x {}\n", command,
             relay_p50 / direct_p50, bench::percentile(relay_over_direct, 0.5), bench::load_note());
}

} // namespace

int main(int argc, char** argv) {
  const int trips = argc > 1 ? std::atoi(argv[1]) : 5000;
  bench::RemoteApiHost host("mcp-bench");
  const bench::fs::path token_file = host.home() / "remote-api-token";
  std::ofstream(token_file, std::ios::binary) << host.token();

  measure_start(host, token_file);
  StdioPeer server = mcp_server(token_file, host.port());
  server.exchange(kInitialize);
  StdioPeer relay({BF_MCP_RELAY, std::to_string(host.port()), host.token()});
  measure_call(host, server, relay, "sessions_list", trips);
  measure_call(host, server, relay, "get_minimize_to_tray", trips);
  measure_call(host, server, relay, "get_remote_session_compat", trips);
  return 0;
}
