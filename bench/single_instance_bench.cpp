// A later start of the program handing its command line to the running instance, as a whole
// process: the program `brackenfold` started with a deep link while a first instance holds
// the lock, beside /bin/true started the same way. Prints the best and the median of 30 runs
// of each (goal: the hand-over under 50 ms).
//   single_instance_bench
#include "platform/process/process.hpp"
#include "webview/app/app.hpp"
#include "webview/host/headless/headless_host.hpp"
#include "webview/plugins/single_instance/single_instance_plugin.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fmt/format.h>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kRuns = 30;

struct Timing {
  double best_ms;
  double median_ms;
};

Timing time_runs(const std::string& program, const std::vector<std::string>& args) {
  std::vector<double> runs;
  for (int i = 0; i < kRuns; ++i) {
    platform::SpawnOptions options;
    options.program = program;
    options.args = args;
    options.out = platform::Stdio::null();
    options.err = platform::Stdio::null();
    const auto start = std::chrono::steady_clock::now();
    auto child = platform::spawn(options);
    if (!child) {
      fmt::print(stderr, "cannot start {}: {}\n", program, child.error().message());
      std::exit(1);
    }
    const auto status = child->wait();
    const auto end = std::chrono::steady_clock::now();
    if (!status || status->code != 0) {
      fmt::print(stderr, "{} did not end with 0\n", program);
      std::exit(1);
    }
    runs.push_back(std::chrono::duration<double, std::milli>(end - start).count());
  }
  std::sort(runs.begin(), runs.end());
  return {runs.front(), runs[runs.size() / 2]};
}

} // namespace

int main() {
  const fs::path dir = fs::temp_directory_path() / "bf-single-instance-bench";
  fs::remove_all(dir);
  fs::create_directories(dir / "run");
  fs::permissions(dir / "run", fs::perms::owner_all);
  ::setenv("HOME", dir.c_str(), 1);
  ::setenv("XDG_RUNTIME_DIR", (dir / "run").c_str(), 1);

  // The first instance: the single-instance plugin of a headless application with the
  // program's identifier, serving later starts.
  std::atomic<int> handed_over{0};
  webview::SingleInstanceOptions options;
  options.on_second_instance = [&](const webview::AppHandle&, const std::vector<std::string>&,
                                   const std::string&) { ++handed_over; };
  webview::Builder builder;
  builder.plugin(webview::make_single_instance_plugin(options));
  webview::Context context;
  context.config.identifier = "com.brackenfold.desktop";
  webview::WindowConfig main;
  main.label = "main";
  context.config.windows.push_back(main);
  auto app = builder.build(std::move(context), std::make_unique<webview::HeadlessHost>());
  if (!app) {
    fmt::print(stderr, "cannot build the first instance: {}\n", app.error().message());
    return 1;
  }
  std::thread loop([&] { app->run(); });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));

  const auto baseline = time_runs("/bin/true", {"brackenfold://bench"});
  const auto hand_over = time_runs(BF_PROGRAM, {"brackenfold://bench"});
  app->handle().exit(0);
  loop.join();
  fs::remove_all(dir);

  fmt::print("/bin/true           best {:6.1f} ms  median {:6.1f} ms\n", baseline.best_ms,
             baseline.median_ms);
  fmt::print("brackenfold (later) best {:6.1f} ms  median {:6.1f} ms  ({} hand-overs received)\n",
             hand_over.best_ms, hand_over.median_ms, handed_over.load());
  fmt::print("goal: the hand-over under 50 ms: {}\n", hand_over.median_ms < 50 ? "met" : "missed");
  return 0;
}
