// Front-end figures: the embedded bundle's files with their Brotli-compressed sizes (the form
// the program carries; goal: main script under 250 KB), and the time from the creation of the
// real main window to its first paint (goal: under 300 ms), over the real GTK/WebKitGTK host
// (under xvfb-run when there is no display). The time is given twice: from the end of window
// creation (the setup hook), and from its start (the application's build call), which adds
// WebKit's own set-up of the first view and the launch of its web process. The commands of a
// signed-in start are answered here, once with an empty project list and once with 100 projects
// (whose list, on the first tab, is part of the first screen).
//
// A start of the signed-in shell paints first the snapshot of the shell that the start before
// it kept (the page reports that frame through its bridge), and then the shell itself once the
// scripts have taken the window over: the page reports that screen once the browser has painted
// it (the frame after the shell's commit has been rendered), which is what lets the program go
// on with the hidden windows' pages. First paint is the earlier of the two (goal: within 1.3x of
// the one-script page, as the median of the ratios of runs made in turn); the takeover is the
// second, beside the same start without a kept snapshot (the start as it was before snapshots;
// goal: no slower). Each shell keeps its snapshot in a data folder of its own, which one start
// before the rounds fills.
//
// The main window is mapped before the page has painted anything (the web process is still
// starting): how long it is on screen before the first frame is given too. It shows its
// background colour, the page's own, meanwhile.
//
// Every figure gives the machine's load it was taken at. BF_BENCH_RUNS=N makes N rounds instead
// of 11; BF_BENCH_CLOUD_MS=N answers the commands that ask the cloud service N ms late;
// BF_BENCH_TRACE=1 prints each command with its time and arguments; BF_BENCH_BUNDLE=FOLDER serves
// the front-end built in FOLDER (a vite build's dist/) instead of the embedded one.
#include "brotli_text.hpp"
#include "folder_bundle.hpp"
#include "paired_runs.hpp"
#include "xvfb_reexec.hpp"

#include "desktop/context/application_context.hpp"
#include "desktop/window/first_frame.hpp"
#include "desktop/window/page_background.hpp"
#include "webview/app/app.hpp"
#include "webview/host/gtk/gtk_host.hpp"

#include <fmt/core.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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
  // From the setup hook (which runs once the windows exist) and from the build call that creates
  // them, to the first frame: the kept snapshot's, or else the page's first screen.
  double after_creation_ms = 0;
  double with_creation_ms = 0;
  // To the page's first screen of its own (React's takeover of the window), from the setup hook.
  double takeover_ms = 0;
  // How long the main window was on screen before that first frame: it shows its background
  // colour meanwhile (without one, the web view's white).
  double unpainted_ms = 0;
  bool snapshot_painted = false;
};

// How long a start that keeps its snapshot for the next stays open after its first screen: the
// page takes the snapshot once the shell has been still for a moment, and the web view stores it
// a while later; a busy machine stretches both.
constexpr auto kKeepSnapshotFor = std::chrono::milliseconds(6000);

// One start of the program's windows, timed to the page's reports of its first frame and of its
// first painted screen.
FirstPaint first_paint(bool plain, bool keep_snapshot) {
  Clock::time_point created;
  Clock::time_point frame;
  Clock::time_point painted;
  Clock::time_point mapped;
  bool framed = false; // main thread
  webview::GtkHostOptions options;
  options.on_window_mapped = [&] { mapped = Clock::now(); };
  options.on_page_painted = [&] {
    if (framed)
      return;
    framed = true;
    frame = Clock::now();
  };
  // As the program does: the page learns who is signed in before its scripts load, and the
  // window shows the page's background until the page paints.
  if (!plain)
    options.page_scripts.emplace("main", desktop::window::first_frame_script("u1"));
  options.backgrounds.emplace("main", desktop::window::kMainPageBackground);
  auto host = webview::make_gtk_host(std::move(options));
  if (!host) {
    fmt::print(stderr, "cannot start the GTK host: {}\n", host.error().message());
    std::exit(1);
  }
  // The shell opens on the stored sign-in, and its start list asks for the profile once it has
  // painted: a start ends when both have happened. A page that painted the sign-in screen never
  // asks, and its start fails at the watchdog.
  bool shown = false; // main thread
  std::atomic<bool> profile_asked = plain;
  const bool trace = std::getenv("BF_BENCH_TRACE") != nullptr;
  const auto since_creation = [&] {
    return std::chrono::duration<double, std::milli>(Clock::now() - created).count();
  };
  const auto finish = [keep_snapshot](const webview::AppHandle& app) {
    if (!keep_snapshot) {
      app.exit(0);
      return;
    }
    // The waiting thread holds the application weakly: the application ends with the main
    // thread's App, never on this thread.
    std::thread([weak = webview::WeakAppHandle(app)] {
      std::this_thread::sleep_for(kKeepSnapshotFor);
      if (auto alive = weak.lock())
        alive->exit(0);
    }).detach();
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
        fmt::print(stderr, "{:8.1f} ms  first screen painted{}\n", since_creation(),
                   framed ? "" : " (no snapshot before it)");
      if (profile_asked)
        finish(app);
    });
    return {};
  });
  builder.invoke_handler([&](const webview::AppHandle& app, webview::Invocation inv) {
    if (trace)
      fmt::print(stderr, "{:8.1f} ms  {} {}\n", since_creation(), inv.command, inv.args_json);
    if (inv.command == "user_get_profile" && !profile_asked.exchange(true))
      app.run_on_main_thread([&, app] {
        if (shown)
          finish(app);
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
  else if (const char* folder = std::getenv("BF_BENCH_BUNDLE"))
    context.assets = std::make_shared<webview::EmbeddedAssets>(bench::folder_bundle(folder));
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
  const Clock::time_point first = framed && frame < painted ? frame : painted;
  return {.after_creation_ms = ms(first - created),
          .with_creation_ms = ms(first - building),
          .takeover_ms = ms(painted - created),
          .unpainted_ms = ms(first - mapped),
          .snapshot_painted = framed};
}

// The kinds of start a round makes, each in a data folder of its own (the web view's local
// storage, where the page keeps its snapshot).
struct Mode {
  std::string_view flag;
  std::string_view data; // folder under the bench's own; "" for a fresh one each start
  bool kept_snapshot;    // the folder holds a snapshot, kept by a start before the rounds
};
constexpr std::array<Mode, 5> kModes{{
    {"--once", "shell", true},
    {"--plain", "plain", false},
    {"--projects", "projects", true},
    {"--once", "", false},
    {"--projects", "", false},
}};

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
    const bool keep = argc > 2 && std::string_view(argv[2]) == "--keep";
    std::thread watchdog([] {
      std::this_thread::sleep_for(std::chrono::seconds(60));
      std::_Exit(2);
    });
    watchdog.detach();
    const FirstPaint times = first_paint(std::string_view(argv[1]) == "--plain", keep);
    fmt::print("{:.3f} {:.3f} {:.3f} {:.3f} {}\n", times.after_creation_ms, times.with_creation_ms,
               times.takeover_ms, times.unpainted_ms, times.snapshot_painted ? 1 : 0);
    return 0;
  }
  print_bundle();
  namespace fs = std::filesystem;
  std::string folder_template = (fs::temp_directory_path() / "frontend-bench-XXXXXX").string();
  if (::mkdtemp(folder_template.data()) == nullptr) {
    fmt::print(stderr, "cannot make a data folder\n");
    return 1;
  }
  const fs::path data_root = folder_template;
  // Each start in a fresh process, as the program itself starts, with its data folder.
  // A start without a snapshot gets a folder never used before: the web view of the start
  // before it may still be writing to its own as that start's process ends.
  int fresh_starts = 0;
  const auto start_once = [&](const Mode& mode, bool keep) -> std::optional<FirstPaint> {
    const fs::path data =
        data_root / (mode.data.empty() ? fmt::format("fresh-{}", ++fresh_starts) : mode.data);
    fs::create_directories(data);
    const std::string command =
        fmt::format("XDG_DATA_HOME='{}' '{}' {}{} 2>/dev/null", data.string(), argv[0], mode.flag,
                    keep ? " --keep" : "");
    FILE* child = ::popen(command.c_str(), "r");
    if (child == nullptr)
      return std::nullopt;
    FirstPaint times;
    int painted = 0;
    const int read =
        std::fscanf(child, "%lf %lf %lf %lf %d", &times.after_creation_ms, &times.with_creation_ms,
                    &times.takeover_ms, &times.unpainted_ms, &painted);
    ::pclose(child);
    if (read != 5)
      return std::nullopt;
    times.snapshot_painted = painted != 0;
    return times;
  };
  // The starts before the rounds that keep the snapshots the rounds paint.
  for (const auto& mode : kModes) {
    if (mode.kept_snapshot && !start_once(mode, true)) {
      fmt::print(stderr, "a start that keeps its snapshot failed\n");
      return 1;
    }
  }
  fmt::print("load before the runs: {}\n", load_average());
  std::array<std::vector<FirstPaint>, kModes.size()> runs;
  // The load each round starts at, so that every figure says what it was taken under.
  std::vector<double> loads;
  for (int i = 0; i < rounds(); ++i) {
    loads.push_back(one_minute_load());
    // Each round starts with another of the kinds, so that none is always the first after a
    // pause or the last of a round; a change in the machine's load falls on all alike.
    for (std::size_t k = 0; k < kModes.size(); ++k) {
      const std::size_t mode = (i + k) % kModes.size();
      auto times = start_once(kModes[mode], false);
      if (!times) {
        fmt::print(stderr, "a start of the window failed\n");
        return 1;
      }
      runs[mode].push_back(*times);
    }
  }
  fmt::print("load after the runs: {}\n", load_average());
  std::error_code ignored;
  fs::remove_all(data_root, ignored);
  std::ranges::sort(loads);
  const std::string at_load = fmt::format("at load {:.1f} (1-minute, {:.1f} to {:.1f})",
                                          bench::median(loads), loads.front(), loads.back());
  const auto& shell = runs[0];
  const auto& plain = runs[1];
  const auto& listed = runs[2];
  const auto& bare_shell = runs[3];
  const auto& bare_listed = runs[4];
  const auto report = [&](std::string_view what, const std::vector<FirstPaint>& of,
                          double FirstPaint::*field) {
    std::vector<double> ms;
    for (const auto& run : of)
      ms.push_back(run.*field);
    std::ranges::sort(ms);
    fmt::print("{}: median {:.0f} ms (min {:.0f}, max {:.0f}, {} runs) {}\n", what,
               bench::median(ms), ms.front(), ms.back(), ms.size(), at_load);
  };
  const auto painted_count = [](const std::vector<FirstPaint>& of) {
    return std::ranges::count_if(of, [](const FirstPaint& run) { return run.snapshot_painted; });
  };
  fmt::print("starts that painted their kept snapshot: {} of {} (shell), {} of {} (100 "
             "projects)\n",
             painted_count(shell), shell.size(), painted_count(listed), listed.size());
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
  report("the signed-in shell's window on screen before its first frame (in the page's "
         "background colour)",
         shell, &FirstPaint::unpainted_ms);
  report("the same without a kept snapshot", bare_shell, &FirstPaint::unpainted_ms);
  report("takeover by React of the signed-in shell, after window creation", shell,
         &FirstPaint::takeover_ms);
  report("the shell's first screen without a kept snapshot, after window creation", bare_shell,
         &FirstPaint::takeover_ms);
  report("takeover by React of the shell with 100 projects, after window creation", listed,
         &FirstPaint::takeover_ms);
  report("the same with 100 projects without a kept snapshot", bare_listed,
         &FirstPaint::takeover_ms);
  // The goals are ratios to a start made in the same round, which the machine's load at that
  // moment weighs on alike.
  const auto ratio = [&](std::string_view what, const std::vector<FirstPaint>& of,
                         double FirstPaint::*field, const std::vector<FirstPaint>& peer,
                         double FirstPaint::*peer_field, std::string_view goal) {
    std::vector<double> ratios;
    for (std::size_t i = 0; i < of.size(); ++i)
      ratios.push_back(of[i].*field / (peer[i].*peer_field));
    std::ranges::sort(ratios);
    fmt::print("{}: median {:.2f}x (min {:.2f}, max {:.2f}; goal {}) {}\n", what,
               bench::median(ratios), ratios.front(), ratios.back(), goal, at_load);
  };
  ratio("signed-in shell / one-script page, first paint after window creation", shell,
        &FirstPaint::after_creation_ms, plain, &FirstPaint::after_creation_ms, "1.30x");
  ratio("signed-in shell with 100 projects / one-script page, first paint after window creation",
        listed, &FirstPaint::after_creation_ms, plain, &FirstPaint::after_creation_ms, "1.30x");
  ratio("takeover of the shell / one-script page", shell, &FirstPaint::takeover_ms, plain,
        &FirstPaint::after_creation_ms, "none");
  ratio("takeover of the shell with 100 projects / one-script page", listed,
        &FirstPaint::takeover_ms, plain, &FirstPaint::after_creation_ms, "none");
  ratio("takeover of the shell / its first screen without a snapshot", shell,
        &FirstPaint::takeover_ms, bare_shell, &FirstPaint::takeover_ms, "1.00x");
  ratio("takeover of the shell with 100 projects / its first screen without a snapshot", listed,
        &FirstPaint::takeover_ms, bare_listed, &FirstPaint::takeover_ms, "1.00x");
  return 0;
}
