// The heartbeat round trip of the session socket: connect, one "sessions.heartbeat" line,
// the registry updated and sessions.json due to be written, the answer read, with 1, 64 and 500
// sessions registered; beside a bare Unix-socket echo of the same line (connect, write, read),
// the two taking turns in blocks of round trips within each case, so that both meet the same
// moment of a shared machine. p50 and p99 of single round trips. Beside them, the answer to the
// heartbeat line alone, in process: as the server gives it, and read into a JSON tree.
//   session_socket_bench [ROUND_TRIPS]   (default 2,000 per case and side)
#include "base/runtime/runtime.hpp"
#include "desktop/session/ipc/endpoint.hpp"
#include "desktop/session/ipc/pipe_protocol.hpp"
#include "desktop/session/ipc/pipe_server.hpp"
#include "desktop/session/persist.hpp"
#include "desktop/session/session_context.hpp"
#include "platform/ipc/local_socket.hpp"

#include "machine_load.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

struct Percentiles {
  double p50_us;
  double p99_us;
};

Percentiles percentiles(std::vector<double> micros) {
  std::sort(micros.begin(), micros.end());
  const auto at = [&](double q) {
    return micros[std::min(micros.size() - 1, static_cast<std::size_t>(q * micros.size()))];
  };
  return {at(0.50), at(0.99)};
}

// One line out and its answer back on a fresh connection; microseconds.
double round_trip(const std::string& endpoint, const std::string& line) {
  const auto start = Clock::now();
  auto fd = platform::ipc::connect_local(endpoint);
  if (!fd) {
    fmt::print(stderr, "connect failed: {}\n", fd.error().message());
    std::exit(1);
  }
  const auto deadline = start + std::chrono::seconds(10);
  if (!platform::ipc::send_all(fd->get(), line, deadline)) {
    fmt::print(stderr, "send failed\n");
    std::exit(1);
  }
  auto answer = platform::ipc::receive_all(fd->get(), 1 << 20, deadline);
  if (!answer || answer->empty()) {
    fmt::print(stderr, "no answer\n");
    std::exit(1);
  }
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// A bare echo server: one line in, the same line back, then the connection closes.
void echo_server(platform::ipc::LocalListener& listener) {
  for (;;) {
    auto client = listener.accept();
    if (!client || !*client)
      return;
    std::string line;
    char buffer[4096];
    for (;;) {
      const ssize_t n = ::read(client->get(), buffer, sizeof buffer);
      if (n <= 0)
        break;
      line.append(buffer, static_cast<std::size_t>(n));
      if (line.find('\n') != std::string::npos)
        break;
    }
    (void)platform::ipc::send_all(client->get(), line, Clock::now() + std::chrono::seconds(5));
  }
}

// Round trips to `endpoint` added to `out`.
void time_block(const std::string& endpoint, const std::string& line, int trips,
                std::vector<double>& out) {
  for (int i = 0; i < trips; ++i)
    out.push_back(round_trip(endpoint, line));
}

// The median time of one in-process answer to `line`, in microseconds, over batches.
template <class Answer> double answer_micros(Answer answer, const std::string& line) {
  constexpr int kBatch = 200;
  std::vector<double> batches;
  for (int batch = 0; batch < 50; ++batch) {
    const auto start = Clock::now();
    for (int i = 0; i < kBatch; ++i)
      answer(line);
    batches.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count() /
                      kBatch);
  }
  return percentiles(std::move(batches)).p50_us;
}

} // namespace

int main(int argc, char** argv) {
  const int trips = argc > 1 ? std::atoi(argv[1]) : 2000;
  constexpr int kBlocks = 20;
  const fs::path home = fs::temp_directory_path() / "bf-session-socket-bench";
  fs::remove_all(home);
  fs::create_directories(home);
  ::setenv("HOME", home.c_str(), 1);

  base::runtime::Runtime runtime({.task_threads = 4});
  desktop::session::SessionContext context;
  context.registry = desktop::session::SessionRegistry{};
  const std::string endpoint = *desktop::session::session_ipc_endpoint();
  auto server = desktop::session::SessionPipeServer::start(runtime, context, endpoint, "now");
  if (!server) {
    fmt::print(stderr, "server failed\n");
    return 1;
  }
  const fs::path echo_path = home / "echo.sock";
  auto listener = platform::ipc::LocalListener::listen(echo_path);
  if (!listener) {
    fmt::print(stderr, "echo listener failed\n");
    return 1;
  }
  std::thread echo([&] { echo_server(*listener); });

  fmt::print("session socket round trips ({} per case and side): p50 / p99 in microseconds\n",
             trips);
  std::size_t registered = 0;
  desktop::session::SessionCredentials last;
  for (const std::size_t sessions : {1u, 64u, 500u}) {
    while (registered < sessions) {
      last =
          context.registry->register_new_session("bench-project", desktop::SessionSource::Spawned);
      ++registered;
    }
    const std::string line =
        nlohmann::json{{"jsonrpc", "2.0"},
                       {"id", 1},
                       {"method", "sessions.heartbeat"},
                       {"params", {{"sessionId", last.session_id}, {"token", last.token}}}}
            .dump() +
        "\n";
    std::vector<double> warm, ours, bare;
    time_block(endpoint, line, 50, warm);
    time_block(echo_path.string(), line, 50, warm);
    const int per_block = std::max(1, trips / kBlocks);
    for (int block = 0; block < kBlocks; ++block) {
      if (block % 2 == 0) {
        time_block(endpoint, line, per_block, ours);
        time_block(echo_path.string(), line, per_block, bare);
      } else {
        time_block(echo_path.string(), line, per_block, bare);
        time_block(endpoint, line, per_block, ours);
      }
    }
    const auto p = percentiles(ours);
    const auto e = percentiles(bare);
    fmt::print("heartbeat, {:>3} sessions (snapshot {:>6} bytes): p50 {:8.1f}  p99 {:8.1f}\n",
               sessions,
               desktop::session::serialize_sessions(context.registry->snapshot_sessions()).size(),
               p.p50_us, p.p99_us);
    fmt::print("  bare Unix-socket echo of the same line:    p50 {:8.1f}  p99 {:8.1f}  ratio p50 "
               "{:.2f}x  {}\n",
               e.p50_us, e.p99_us, p.p50_us / e.p50_us, bench::load_note());
    desktop::session::SessionRegistry& registry = *context.registry;
    const double served = answer_micros(
        [&](const std::string& l) {
          return desktop::session::answer_pipe_line(registry, "now", l);
        },
        line);
    const double tree = answer_micros(
        [&](const std::string& l) {
          return desktop::session::answer_pipe_line_via_tree(registry, "now", l);
        },
        line);
    fmt::print("  the answer alone, in process: {:.2f} us (through a JSON tree {:.2f} us)  {}\n",
               served, tree, bench::load_note());
  }
  (*server)->stop();
  listener->stop();
  echo.join();
  runtime.shutdown();
  fs::remove_all(home);
  return 0;
}
