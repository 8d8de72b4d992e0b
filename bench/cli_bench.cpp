// The command-line client's whole run, from its start to its exit, beside curl sending the same
// command to /v1/invoke: each side a process of its own with its output in a pipe, as a script
// runs them. The client reads the command's schema from /v1/manifest before it invokes it; curl
// only invokes. Paired runs, alternating which side goes first; medians and the ratio's
// quartiles, for two commands:
//  - get_minimize_to_tray, answered on the connection's own thread;
//  - sessions_list with no session, run on the blocking pool.
//   cli_bench [PAIRS]   (default 300 a command)
#include "machine_load.hpp"
#include "paired_runs.hpp"
#include "platform/process/captured_output.hpp"
#include "remote_api_host.hpp"

namespace {

// Runs the program to its end; its standard output, or the benchmark fails.
std::string run_to_end(const std::string& program, const std::vector<std::string>& args,
                       const std::map<std::string, std::string>& env) {
  platform::SpawnOptions options;
  options.program = program;
  options.args = args;
  options.extra_env = env;
  options.in = platform::Stdio::null();
  options.out = platform::Stdio::pipe();
  options.err = platform::Stdio::pipe();
  auto child = platform::spawn(options);
  if (!child)
    bench::fail(fmt::format("cannot start {}: {}", program, child.error().message()));
  auto output = platform::wait_with_output(*child);
  if (!output || !output->status.success())
    bench::fail(fmt::format("{} failed: {}", program, output ? output->err : "no output"));
  return output->out;
}

void measure(const bench::RemoteApiHost& host, const std::string& command, int pairs) {
  const std::map<std::string, std::string> env{{"BF_REMOTE_API_PORT", std::to_string(host.port())},
                                               {"BRACKENFOLD_REMOTE_TOKEN", host.token()}};
  const std::vector<std::string> cli_args{command};
  const std::vector<std::string> curl_args{
      "-s",
      "-f",
      "-H",
      "Authorization: Bearer " + host.token(),
      "-H",
      "Content-Type: application/json",
      "-d",
      fmt::format(R"({{"command":"{}"}})", command),
      fmt::format("http://127.0.0.1:{}/v1/invoke", host.port())};
  // Both print the same answer; the client ends it with a line end.
  const std::string ours_out = run_to_end(BF_CLI_PROGRAM, cli_args, env);
  const std::string curl_out = run_to_end("curl", curl_args, {});
  if (ours_out != curl_out + "\n")
    bench::fail(fmt::format("the answers differ: {} against {}", ours_out, curl_out));

  const bench::Side ours{[] {}, [&] { run_to_end(BF_CLI_PROGRAM, cli_args, env); }};
  const bench::Side theirs{[] {}, [&] { run_to_end("curl", curl_args, {}); }};
  for (int warm = 0; warm < 20; ++warm) {
    ours.work();
    theirs.work();
  }
  const bench::Paired result = bench::paired(ours, theirs, pairs);
  fmt::print("{}: {} pairs (milliseconds, median)\n", command, pairs);
  fmt::print("  brackenfold-desktop-cli: {:7.2f}\n", result.ours * 1e3);
  fmt::print("  curl:                    {:7.2f}\n", result.theirs * 1e3);
  fmt::print("  ratio: {:.2f}x (quartiles {:.2f}x to {:.2f}x; goal at most 1.5x)  {}\n",
             result.ratio, result.ratio_q1, result.ratio_q3, bench::load_note());
}

} // namespace

int main(int argc, char** argv) {
  const int pairs = argc > 1 ? std::atoi(argv[1]) : 300;
  bench::RemoteApiHost host("bf-cli-bench");
  fmt::print("A whole run of the client against curl, the same command through /v1/invoke\n");
  for (const std::string command : {"get_minimize_to_tray", "sessions_list"})
    measure(host, command, pairs);
  return 0;
}
