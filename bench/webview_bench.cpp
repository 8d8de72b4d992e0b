// Command bridge figures: the round trip of a no-op invoke (p50, p99) and events per second
// delivered to a page, through the real GTK/WebKitGTK host (under xvfb-run when there is no
// display), and the same invoke through the headless host to show the core's own share. Then,
// in a process of its own, the resident memory of a program that streams events to its page:
// what the host sends must be freed once sent, so it stays flat however long the stream. Flat or
// growing shows in the slope of resident memory over the rounds after the warm-up, in MiB per
// round; BF_BENCH_ROUNDS=N streams N rounds instead of 10.
#include "brotli_text.hpp"
#include "machine_load.hpp"
#include "resident_memory.hpp"
#include "watchdog.hpp"
#include "xvfb_reexec.hpp"

#include "webview/acl/manifest_builder.hpp"
#include "webview/app/app.hpp"
#include "webview/host/gtk/gtk_host.hpp"
#include "webview/host/headless/headless_host.hpp"

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <future>
#include <mutex>
#include <spawn.h>
#include <string_view>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWarmup = 300;
constexpr int kInvokes = 5000;
constexpr int kEvents = 20000;

constexpr std::string_view kPage = R"(<!DOCTYPE html><html><head><meta charset="UTF-8">
<script type="module" src="/bench.js"></script></head><body></body></html>)";

constexpr std::string_view kScript = R"JS(
const bridge = window.__BF_BRIDGE__;
(async () => {
  for (let i = 0; i < @TOTAL@; i++) await bridge.invoke("noop", {});
  let received = 0;
  await bridge.listen("tick", async () => {
    if (++received === @EVENTS@) await bridge.invoke("events_done", {});
  });
  await bridge.invoke("listening", {});
})();
)JS";

double percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1))];
}

std::shared_ptr<const webview::acl::CommandAuthority> event_authority() {
  using namespace webview::acl;
  ManifestMap m;
  constexpr std::array<std::string_view, 2> cmds{"listen", "unlisten"};
  constexpr std::array<std::string_view, 2> def{"allow-listen", "allow-unlisten"};
  m["core:event"] = standard_module(cmds, def);
  GrantRule rule;
  rule.granted_modules = {"core:event"};
  rule.windows = {"main"};
  return std::make_shared<CommandAuthority>(std::move(m), *resolve_grants(m, rule));
}

webview::Context bench_context(const webview::EmbeddedAssetTable& table) {
  webview::Context context;
  webview::WindowConfig main;
  main.label = "main";
  main.title = "bench";
  context.config.windows.push_back(main);
  context.config.security.csp = "default-src 'self'";
  context.assets = std::make_shared<webview::EmbeddedAssets>(table);
  context.authority = event_authority();
  return context;
}

// The page with `script` as its bench.js. Each process of the benchmark serves one page.
webview::EmbeddedAssetTable page_with(const std::string& script) {
  static const std::string page = bench::brotli_compress(kPage);
  static const std::string js = bench::brotli_compress(script);
  static const std::size_t js_size = script.size();
  static const std::array<webview::EmbeddedFile, 2> files{{
      {"/bench.js", {reinterpret_cast<const std::uint8_t*>(js.data()), js.size()}, js_size},
      {"/index.html",
       {reinterpret_cast<const std::uint8_t*>(page.data()), page.size()},
       kPage.size()},
  }};
  return webview::EmbeddedAssetTable{files, {}, {}};
}

int gtk_bench() {
  std::string script(kScript);
  script.replace(script.find("@TOTAL@"), 7, std::to_string(kWarmup + kInvokes));
  script.replace(script.find("@EVENTS@"), 8, std::to_string(kEvents));
  const webview::EmbeddedAssetTable table = page_with(script);

  auto host = webview::make_gtk_host();
  if (!host) {
    fmt::print(stderr, "cannot start the GTK host: {}\n", host.error().message());
    return 1;
  }
  std::mutex mutex;
  std::vector<Clock::time_point> arrivals;
  arrivals.reserve(kWarmup + kInvokes);
  Clock::time_point events_start;
  Clock::time_point events_end;
  std::optional<webview::AppHandle> handle;

  webview::Builder builder;
  builder.invoke_handler([&](const webview::AppHandle&, webview::Invocation inv) {
    const auto now = Clock::now();
    if (inv.command == "noop") {
      {
        std::lock_guard lock(mutex);
        arrivals.push_back(now);
      }
      inv.reply.resolve("null");
    } else if (inv.command == "listening") {
      inv.reply.resolve("null");
      events_start = Clock::now();
      for (int i = 0; i < kEvents; ++i)
        (void)handle->emit("tick", R"({"seq":1,"text":"tick"})");
    } else if (inv.command == "events_done") {
      events_end = now;
      inv.reply.resolve("null");
      handle->exit(0);
    }
  });
  auto app = builder.build(bench_context(table), std::move(*host));
  handle = app->handle();
  {
    const bench::Watchdog limit(std::chrono::seconds(120), "the GTK host's invokes and events");
    app->run();
  }

  std::vector<double> round_trips;
  for (std::size_t i = kWarmup + 1; i < arrivals.size(); ++i) {
    round_trips.push_back(
        std::chrono::duration<double, std::micro>(arrivals[i] - arrivals[i - 1]).count());
  }
  const double seconds = std::chrono::duration<double>(events_end - events_start).count();
  fmt::print("gtk host: no-op invoke round trip over {} calls: p50 {:.1f} us, p99 {:.1f} us\n",
             round_trips.size(), percentile(round_trips, 0.5), percentile(round_trips, 0.99));
  fmt::print("gtk host: {} events delivered to the page in {:.3f} s: {:.0f} events/s\n", kEvents,
             seconds, kEvents / seconds);
  return 0;
}

int headless_bench() {
  static constexpr webview::EmbeddedAssetTable kEmpty{};
  auto host = std::make_unique<webview::HeadlessHost>();
  webview::HeadlessHost* page = host.get();
  webview::Builder builder;
  builder.invoke_handler(
      [](const webview::AppHandle&, webview::Invocation inv) { inv.reply.resolve("null"); });
  auto app = builder.build(bench_context(kEmpty), std::move(host));
  std::thread loop([&] { app->run(); });
  // The loop serves tasks only once the windows exist.
  std::promise<void> ready;
  app->handle().run_on_main_thread([&] { ready.set_value(); });
  ready.get_future().wait();
  std::vector<double> round_trips;
  for (int i = 0; i < kWarmup + kInvokes; ++i) {
    const auto start = Clock::now();
    page->invoke("main", "noop").get();
    if (i >= kWarmup) {
      round_trips.push_back(
          std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
  }
  app->handle().exit(0);
  loop.join();
  fmt::print("headless host: no-op invoke round trip: p50 {:.1f} us, p99 {:.1f} us\n",
             percentile(round_trips, 0.5), percentile(round_trips, 0.99));
  return 0;
}

constexpr int kStreamRounds = 10;
// Rounds whose growth is the page's and the engine's own setting up, not what the stream leaves.
constexpr int kStreamWarmupRounds = 2;
constexpr int kStreamRound = 20'000;
constexpr std::size_t kStreamText = 1024;

constexpr std::string_view kStreamScript = R"JS(
const bridge = window.__BF_BRIDGE__;
(async () => {
  let received = 0;
  await bridge.listen("line", async () => {
    if (++received % @ROUND@ === 0) await bridge.invoke("round_done", {});
  });
  await bridge.invoke("listening", {});
})();
)JS";

double mib(long kib) {
  return static_cast<double>(kib) / 1024.0;
}

// BF_BENCH_ROUNDS, or the default; at least enough rounds after the warm-up for a slope.
int stream_rounds() {
  const char* text = std::getenv("BF_BENCH_ROUNDS");
  const int rounds = text != nullptr ? std::atoi(text) : 0;
  return rounds > 0 ? std::max(rounds, kStreamWarmupRounds + 2) : kStreamRounds;
}

// The least-squares slope of `values` over their positions: how much each step adds.
double slope(const std::vector<double>& values) {
  const auto n = static_cast<double>(values.size());
  double sum_x = 0, sum_y = 0, sum_xx = 0, sum_xy = 0;
  for (std::size_t i = 0; i < values.size(); ++i) {
    const auto x = static_cast<double>(i);
    sum_x += x;
    sum_y += values[i];
    sum_xx += x * x;
    sum_xy += x * values[i];
  }
  return (n * sum_xy - sum_x * sum_y) / (n * sum_xx - sum_x * sum_x);
}

// Rounds of events of 1 KiB each, as a console's output streams to the page; the resident
// memory once the page has taken each round.
int event_memory_bench() {
  const int rounds = stream_rounds();
  std::string script(kStreamScript);
  script.replace(script.find("@ROUND@"), 7, std::to_string(kStreamRound));
  const webview::EmbeddedAssetTable table = page_with(script);
  auto host = webview::make_gtk_host();
  if (!host) {
    fmt::print(stderr, "cannot start the GTK host: {}\n", host.error().message());
    return 1;
  }
  const std::string line =
      fmt::format(R"({{"seq":1,"text":"{}"}})", std::string(kStreamText - 20, 'x'));
  std::mutex mutex;
  std::condition_variable round_done;
  int rounds_done = 0;
  std::vector<long> resident;
  std::thread emitter;
  std::optional<webview::AppHandle> handle;
  webview::Builder builder;
  builder.invoke_handler([&](const webview::AppHandle&, webview::Invocation inv) {
    inv.reply.resolve("null");
    if (inv.command == "round_done") {
      std::lock_guard lock(mutex);
      ++rounds_done;
      round_done.notify_all();
    } else if (inv.command == "listening") {
      emitter = std::thread([&] {
        for (int round = 0; round < rounds; ++round) {
          for (int i = 0; i < kStreamRound; ++i)
            (void)handle->emit("line", line);
          std::unique_lock lock(mutex);
          round_done.wait(lock, [&] { return rounds_done > round; });
          resident.push_back(bench::resident_kib());
        }
        handle->exit(0);
      });
    }
  });
  auto app = builder.build(bench_context(table), std::move(*host));
  handle = app->handle();
  {
    const bench::Watchdog limit(std::chrono::seconds(60 + 30 * rounds), "the event stream");
    app->run();
  }
  if (emitter.joinable())
    emitter.join();
  if (resident.size() != static_cast<std::size_t>(rounds)) {
    fmt::print(stderr, "the page did not take every round\n");
    return 1;
  }
  std::vector<double> after_warmup;
  for (std::size_t i = kStreamWarmupRounds; i < resident.size(); ++i)
    after_warmup.push_back(mib(resident[i]));
  fmt::print("gtk host event stream: resident memory after round 1 {:.1f} MiB, after round {} "
             "{:.1f} MiB, after round {} {:.1f} MiB (rounds of {} events of {} B) {}\n",
             mib(resident.front()), kStreamWarmupRounds, mib(resident[kStreamWarmupRounds - 1]),
             rounds, mib(resident.back()), kStreamRound, kStreamText, bench::load_note());
  fmt::print("gtk host event stream: slope over rounds {} to {}: {:.3f} MiB per round (a round "
             "carries {:.1f} MiB of payload) {}\n",
             kStreamWarmupRounds + 1, rounds, slope(after_warmup),
             static_cast<double>(kStreamRound * kStreamText) / (1024.0 * 1024.0),
             bench::load_note());
  return 0;
}

// The stream's figure comes from a process of its own, whose memory holds nothing else.
int run_event_memory_bench() {
  char self[] = "/proc/self/exe";
  char mode[] = "event-memory";
  char* args[] = {self, mode, nullptr};
  pid_t child = 0;
  if (::posix_spawn(&child, self, nullptr, nullptr, args, environ) != 0) {
    fmt::print(stderr, "cannot start the event stream's process\n");
    return 1;
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

} // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string_view(argv[1]) == "event-memory")
    return event_memory_bench();
  if (!bench::ensure_display(argc, argv)) {
    fmt::print(stderr, "no display and no xvfb-run; only the headless figures follow\n");
    return headless_bench();
  }
  headless_bench();
  const int gtk = gtk_bench();
  const int stream = run_event_memory_bench();
  return gtk != 0 ? gtk : stream;
}
