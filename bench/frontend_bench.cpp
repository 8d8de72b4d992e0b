// Front-end figures: the embedded bundle's files with their Brotli-compressed sizes (the form
// the program carries; goal: main script under 250 KB), and the time from the creation of the
// real main window to the first paint of the signed-in shell (goal: under 300 ms), over the
// real GTK/WebKitGTK host (under xvfb-run when there is no display). The time is given twice:
// from the end of window creation (the setup hook), and from its start (the application's
// build call), which adds WebKit's own set-up of the first view and the launch of its web
// process. The commands of a signed-in start are answered here, once with an empty project
// list and once with 100 projects (whose list, on the first tab, is part of the first screen;
// goal: within 1.3x of the one-script page, as the median of the ratios of runs made in turn). The
// page reports through its bridge once the browser has painted the screen it starts with (the frame
// after the shell's commit has been rendered); that report ends the measure, as it is what lets the
// program go on with the hidden windows' pages.
//
// Every figure gives the machine's load it was taken at. BF_BENCH_RUNS=N makes N rounds instead
// of 11; BF_BENCH_CLOUD_MS=N answers the commands that ask the cloud service N ms late;
// BF_BENCH_TRACE=1 prints each command with its time and arguments.
#include "brotli_text.hpp"
#include "paired_runs.hpp"
#include "xvfb_reexec.hpp"

#include "desktop/context/application_context.hpp"
#include "webview/app/app.hpp"
#include "webview/host/gtk/gtk_host.hpp"

#include <fmt/core.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRuns = 11;

void print_bundle() {
  const auto& table = desktop::context::kFrontendAssets;
  std::vector<const webview::EmbeddedFile*> files;
  for (const auto& file : table.files)
    files.push_back(&file);
  std::ranges::sort(files, {}, [](const auto* f) { return f->key; });
  std::size_t total = 0;
  for (const auto* file : files) {
    fmt::print("bundle: {:<44} {:>8} bytes, {:>7} compressed\n", file->key, file->plain_size,
               file->compressed.size());
    total += file->compressed.size();
  }
  fmt::print("bundle: {} files, {} bytes compressed in all\n", files.size(), total);
}

// 100 personal projects as get_projects lists them, for the start with a full list.
std::string hundred_projects() {
  std::string list = "[";
  for (int i = 0; i < 100; ++i) {
    list += fmt::format(
        R"({}{{"id":"p-{:03}","remoteId":null,"name":"Project {}","description":null,)"
        R"("houdiniVersion":"20.5.410","platform":"linux","houdiniPath":null,"scenePath":null,)"
        R"("hipPath":null,"envVars":{{}},"envVarMethods":{{}},"packageIds":["studio/tools@1.2"],)"
        R"("disabledPackageIds":[],"disabledEnvVars":[],"bannerUrl":null,"splashUrl":null,)"
        R"("organizationSlug":null,"includeDefaultPackage":true,"syncStatus":"synced",)"
        R"("sortOrder":{},"lastUsed":"2025-01-01T00:00:00Z","createdAt":"2025-01-01T00:00:00Z",)"
        R"("updatedAt":"2025-01-01T00:00:00Z"}})",
        i == 0 ? "" : ",", i, i, i);
  }
  return list + "]";
}

bool g_with_projects = false;

// The commands that ask the cloud service; BF_BENCH_CLOUD_MS=N answers them N ms late, as a
// real service would, where they are otherwise answered at once like the local ones.
bool asks_the_service(const std::string& command) {
  return command == "auth_refresh_token" || command == "user_get_profile" ||
         command == "user_get_library" || command == "org_list" || command == "sync_pull_projects";
}

int cloud_delay_ms() {
  const char* text = std::getenv("BF_BENCH_CLOUD_MS");
  return text != nullptr ? std::max(0, std::atoi(text)) : 0;
}

// The answers of a signed-in start; every other command answers null.
std::string answer(const std::string& command) {
  if (command == "get_projects" || command == "sync_pull_projects")
    return g_with_projects ? hundred_projects() : "[]";
  if (command == "get_credentials")
    return R"({"accessToken":"a","refreshToken":"r","expiresAt":0,"tokenType":"Bearer",)"
           R"("user":{"id":"u1","email":"ada@example.com","username":"ada","avatarUrl":null}})";
  if (command == "user_get_profile")
    return R"({"id":"u1","email":"ada@example.com","username":"ada","name":"Ada","avatarUrl":null,)"
           R"("bio":null,"portfolioUrl":null,"isCreator":false,"creatorId":null,"createdAt":null,)"
           R"("updatedAt":null})";
  if (command == "org_list")
    return R"({"organizations":[],"personalOrg":null})";
  if (command == "take_recovery_notice")
    return "false";
  if (command == "discover_houdini_installations" || command == "user_get_library" ||
      command == "team_project_draft_list" || command == "list_all_dev_packages" ||
      command == "list_debug_build_projects" || command == "sessions_list")
    return "[]";
  if (command == "list_project_houdini_editions")
    return "{}";
  return "null";
}

// The floor the web view sets: a page of one inline-free script that reports its first paint
// the same way.
constexpr std::string_view kPlainPage = R"(<!DOCTYPE html><html><head><meta charset="UTF-8">
<script type="module" src="/plain.js"></script></head><body>Brackenfold</body></html>)";
constexpr std::string_view kPlainScript =
    R"(requestAnimationFrame(() => setTimeout(() => window.__BF_BRIDGE__.pageShown(), 0));)";

const webview::EmbeddedAssetTable& plain_table() {
  static const std::string page = bench::brotli_compress(kPlainPage);
  static const std::string script = bench::brotli_compress(kPlainScript);
  static const std::array<webview::EmbeddedFile, 2> files{{
      {"/index.html",
       {reinterpret_cast<const std::uint8_t*>(page.data()), page.size()},
       kPlainPage.size()},
      {"/plain.js",
       {reinterpret_cast<const std::uint8_t*>(script.data()), script.size()},
       kPlainScript.size()},
  }};
  static const webview::EmbeddedAssetTable table{files, {}, {}};
  return table;
}

// The machine's load averages over 1, 5 and 15 minutes, as uptime shows them.
std::string load_average() {
  std::string text;
  if (FILE* file = std::fopen("/proc/loadavg", "r")) {
    std::array<char, 128> line{};
    if (std::fgets(line.data(), line.size(), file) != nullptr)
      text = line.data();
    std::fclose(file);
  }
  std::istringstream words(text);
  std::string one, five, fifteen;
  words >> one >> five >> fifteen;
  return one.empty() ? "unknown" : fmt::format("{}, {}, {}", one, five, fifteen);
}

// The 1-minute load average alone, as a number (0 when it cannot be read).
double one_minute_load() {
  double load = 0;
  if (FILE* file = std::fopen("/proc/loadavg", "r")) {
    if (std::fscanf(file, "%lf", &load) != 1)
      load = 0;
    std::fclose(file);
  }
  return load;
}

// More rounds than the default steady the medians on a busy machine: BF_BENCH_RUNS=N.
int rounds() {
  const char* text = std::getenv("BF_BENCH_RUNS");
  const int runs = text != nullptr ? std::atoi(text) : 0;
  return runs > 0 ? runs : kRuns;
}

struct FirstPaint {
  double after_creation_ms = 0; // from the setup hook, which runs once the windows exist
  double with_creation_ms = 0;  // from the build call that creates them
};

// One start of the program's windows, timed to the page's report of its first painted screen.
FirstPaint first_paint(bool plain) {
  auto host = webview::make_gtk_host();
  if (!host) {
    fmt::print(stderr, "cannot start the GTK host: {}\n", host.error().message());
    std::exit(1);
  }
  Clock::time_point created;
  Clock::time_point painted;
  // The shell opens on the stored sign-in, and its start list asks for the profile once it has
  // painted: a start ends when both have happened. A page that painted the sign-in screen never
  // asks, and its start fails at the watchdog.
  bool shown = false; // main thread
  std::atomic<bool> profile_asked = plain;
  const bool trace = std::getenv("BF_BENCH_TRACE") != nullptr;
  const auto since_creation = [&] {
    return std::chrono::duration<double, std::milli>(Clock::now() - created).count();
  };
  webview::Builder builder;
  builder.setup([&](const webview::AppHandle& app) -> std::expected<void, webview::StartupError> {
    created = Clock::now();
    if (trace) {
      // The page's own clock (performance.timeOrigin) is the wall clock.
      fmt::print(stderr, "created at epoch {:.1f} ms\n",
                 std::chrono::duration<double, std::milli>(
                     std::chrono::system_clock::now().time_since_epoch())
                     .count());
    }
    app.after_first_page_shown([&, app] {
      painted = Clock::now();
      shown = true;
      if (trace)
        fmt::print(stderr, "{:8.1f} ms  first screen painted\n", since_creation());
      if (profile_asked)
        app.exit(0);
    });
    return {};
  });
  builder.invoke_handler([&](const webview::AppHandle& app, webview::Invocation inv) {
    if (trace)
      fmt::print(stderr, "{:8.1f} ms  {} {}\n", since_creation(), inv.command, inv.args_json);
    if (inv.command == "user_get_profile" && !profile_asked.exchange(true))
      app.run_on_main_thread([&, app] {
        if (shown)
          app.exit(0);
      });
    if (const int delay = cloud_delay_ms(); delay > 0 && asks_the_service(inv.command)) {
      std::thread([reply = inv.reply, text = answer(inv.command), delay]() mutable {
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        reply.resolve(text);
      }).detach();
      return;
    }
    inv.reply.resolve(answer(inv.command));
  });
  auto context = desktop::context::generate_context(desktop::context::kFrontendAssets);
  if (plain)
    context.assets = std::make_shared<webview::EmbeddedAssets>(plain_table());
  const Clock::time_point building = Clock::now();
  auto app = builder.build(std::move(context), std::move(*host));
  if (!app) {
    fmt::print(stderr, "cannot build the application: {}\n", app.error().message());
    std::exit(1);
  }
  app->run();
  const auto ms = [](Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
  };
  return {.after_creation_ms = ms(painted - created), .with_creation_ms = ms(painted - building)};
}

} // namespace

int main(int argc, char** argv) {
  if (!bench::ensure_display(argc, argv)) {
    fmt::print(stderr, "no display and no xvfb-run\n");
    return 1;
  }
  if (argc > 1 &&
      (std::string_view(argv[1]) == "--once" || std::string_view(argv[1]) == "--plain" ||
       std::string_view(argv[1]) == "--projects")) {
    g_with_projects = std::string_view(argv[1]) == "--projects";
    std::thread watchdog([] {
      std::this_thread::sleep_for(std::chrono::seconds(60));
      std::_Exit(2);
    });
    watchdog.detach();
    const FirstPaint times = first_paint(std::string_view(argv[1]) == "--plain");
    fmt::print("{:.3f} {:.3f}\n", times.after_creation_ms, times.with_creation_ms);
    return 0;
  }
  print_bundle();
  // Each start in a fresh process, as the program itself starts; the shell and the one-script
  // page take turns, so that a change in the machine's load falls on both alike.
  const auto start_once = [&](std::string_view mode) -> std::optional<FirstPaint> {
    const std::string command = fmt::format("'{}' {} 2>/dev/null", argv[0], mode);
    FILE* child = ::popen(command.c_str(), "r");
    if (child == nullptr)
      return std::nullopt;
    FirstPaint times;
    const int read =
        std::fscanf(child, "%lf %lf", &times.after_creation_ms, &times.with_creation_ms);
    ::pclose(child);
    if (read != 2)
      return std::nullopt;
    return times;
  };
  fmt::print("load before the runs: {}\n", load_average());
  std::vector<FirstPaint> shell;
  std::vector<FirstPaint> plain;
  std::vector<FirstPaint> listed;
  // The load each round starts at, so that every figure says what it was taken under.
  std::vector<double> loads;
  for (int i = 0; i < rounds(); ++i) {
    loads.push_back(one_minute_load());
    // Each round starts with another of the three, so that none is always the first after a
    // pause or the last of a round.
    std::array<std::optional<FirstPaint>, 3> runs;
    constexpr std::array<std::string_view, 3> kModes{"--once", "--plain", "--projects"};
    for (int k = 0; k < 3; ++k) {
      const int mode = (i + k) % 3;
      runs[mode] = start_once(kModes[mode]);
    }
    if (!runs[0] || !runs[1] || !runs[2]) {
      fmt::print(stderr, "a start of the window failed\n");
      return 1;
    }
    shell.push_back(*runs[0]);
    plain.push_back(*runs[1]);
    listed.push_back(*runs[2]);
  }
  fmt::print("load after the runs: {}\n", load_average());
  std::ranges::sort(loads);
  const std::string at_load = fmt::format("at load {:.1f} (1-minute, {:.1f} to {:.1f})",
                                          bench::median(loads), loads.front(), loads.back());
  const auto report = [&](std::string_view what, const std::vector<FirstPaint>& runs,
                          double FirstPaint::*field) {
    std::vector<double> ms;
    for (const auto& run : runs)
      ms.push_back(run.*field);
    std::ranges::sort(ms);
    fmt::print("{}: median {:.0f} ms (min {:.0f}, max {:.0f}, {} runs) {}\n", what,
               ms[ms.size() / 2], ms.front(), ms.back(), ms.size(), at_load);
  };
  report("first paint of the signed-in shell after window creation", shell,
         &FirstPaint::after_creation_ms);
  report("the same windows over a one-script page, first paint", plain,
         &FirstPaint::after_creation_ms);
  report("first paint of the signed-in shell, window creation included", shell,
         &FirstPaint::with_creation_ms);
  report("the one-script page, window creation included", plain, &FirstPaint::with_creation_ms);
  report("first paint of the signed-in shell with 100 projects listed, after window creation",
         listed, &FirstPaint::after_creation_ms);
  report("the same with 100 projects, window creation included", listed,
         &FirstPaint::with_creation_ms);
  // The goals are ratios to the one-script page started in the same round, which the machine's
  // load at that moment weighs on alike.
  const auto ratio = [&](std::string_view what, const std::vector<FirstPaint>& runs) {
    std::vector<double> ratios;
    for (std::size_t i = 0; i < runs.size(); ++i)
      ratios.push_back(runs[i].after_creation_ms / plain[i].after_creation_ms);
    std::ranges::sort(ratios);
    fmt::print("{} / one-script page, after window creation: median {:.2f}x (min {:.2f}, max "
               "{:.2f}; goal 1.30x) {}\n",
               what, bench::median(ratios), ratios.front(), ratios.back(), at_load);
  };
  ratio("signed-in shell", shell);
  ratio("signed-in shell with 100 projects", listed);
  return 0;
}
