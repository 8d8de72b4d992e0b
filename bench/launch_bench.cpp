// The launch pipeline's own costs, against loopback stand-ins:
//   1. `launch_project` to the fake Houdini's first line in the launch log, for a project with
//      20 packages already in the package store (goal under 150 ms on a quiet machine), split by
//      phase through the pipeline's own log lines: project folder, package sync, Houdini lookup
//      and environment, launch log and start, and the new process up to its first line;
//   2. a dev build whose step prints 100,000 lines, each relayed to the page's "dev-build-line"
//      event, the build buffer and the build log (goal under 1 s), beside the same step run
//      with its output thrown away: first through the headless test host, then to a real
//      WebKitGTK page (under xvfb-run when there is no display), timed until the page has
//      received the build's outcome after every line, once with a listener that only counts
//      the lines and once with an xterm terminal writing each line as the build console does;
//   3. the environment assembly of a launch for those 20 packages (the package-declared
//      variables left to the packages, the project variables, the identity, the hooks and the
//      log header).
// Medians of repeated runs.
//   launch_bench [DATA_DIR]   (default /tmp/bf-launch-bench; removed afterwards unless
//                              BF_BENCH_KEEP is set)
#include "desktop/api/credentials_store.hpp"
#include "desktop/bindings/builder.hpp"
#include "desktop/commands/launch/launch_commands.hpp"
#include "desktop/db/dev_packages.hpp"
#include "desktop/db/migration.hpp"
#include "desktop/db/projects.hpp"
#include "desktop/events/typed_events.hpp"
#include "desktop/launch/dev_build.hpp"
#include "desktop/launch/dev_build_state.hpp"
#include "desktop/launch/dev_launch_gate.hpp"
#include "desktop/launch/env.hpp"
#include "desktop/launch/launch_entry.hpp"
#include "desktop/launch/log_file.hpp"
#include "desktop/packages/prepare_hooks.hpp"
#include "desktop/prepare/required_vars.hpp"
#include "desktop/projects/package_sync.hpp"
#include "desktop/projects/project_folder.hpp"
#include "desktop/session/registry.hpp"
#include "desktop/session/watcher_handles.hpp"
#include "fakes/fake_cloud.hpp"
#include "fakes/fake_houdini.hpp"
#include "fakes/fake_registry.hpp"
#include "fakes/headless_app.hpp"
#include "fakes/package_folders.hpp"

#include "brotli_text.hpp"
#include "build_relay_page.hpp"
#include "machine_load.hpp"
#include "paired_runs.hpp"
#include "process_tree_cpu.hpp"
#include "watchdog.hpp"
#include "xvfb_reexec.hpp"

#include "base/log/backend.hpp"
#include "webview/acl/manifest_builder.hpp"
#include "webview/host/gtk/gtk_host.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <array>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;
using namespace desktop;
using namespace desktop::launch;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kPackages = 20;
constexpr int kLaunches = 15;
constexpr int kBuilds = 5;
constexpr int kAssemblies = 50;
constexpr int kBuildLines = 100'000;

// The moment each watched log line was first written since the last reset.
class LandmarkLog : public base::log::Backend {
public:
  explicit LandmarkLog(std::vector<std::string> starts) : starts_(std::move(starts)) {}
  bool enabled(std::string_view, base::log::Level level) const override {
    return level <= base::log::Level::Info;
  }
  void write(std::string_view, base::log::Level, std::string_view message) override {
    const auto now = Clock::now();
    std::lock_guard lock(mutex_);
    for (const auto& start : starts_)
      if (message.starts_with(start) && !seen_.contains(start))
        seen_[start] = now;
  }
  void flush() override {}
  void reset() {
    std::lock_guard lock(mutex_);
    seen_.clear();
  }
  std::optional<Clock::time_point> at(const std::string& start) const {
    std::lock_guard lock(mutex_);
    const auto found = seen_.find(start);
    return found == seen_.end() ? std::nullopt : std::optional(found->second);
  }

private:
  std::vector<std::string> starts_;
  mutable std::mutex mutex_;
  std::map<std::string, Clock::time_point> seen_;
};

double ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

void set_env(const char* name, const std::string& value) {
  ::setenv(name, value.c_str(), 1);
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The project "forest" on 20 store packages, each declaring two variables and one of them
// also set by the project (so the deferral has work to do).
Project forest_project() {
  Project project;
  project.id = "forest";
  project.name = "Forest";
  project.houdini_version = "20.5";
  project.include_default_package = false;
  for (int i = 0; i < kPackages; ++i) {
    project.package_ids.push_back(fmt::format("acme/p{}@1.0.0", i));
    project.env_vars[fmt::format("P{}_HOME", i)] = fmt::format("/studio/p{}", i);
  }
  project.env_vars["SHOT"] = "fst_0010";
  return project;
}

void write_store(const fs::path& home) {
  for (int i = 0; i < kPackages; ++i)
    fakes::write_package(home / ".zel/packages" / fmt::format("p{}@1.0.0", i),
                         fmt::format("acme/p{}", i), "1.0.0",
                         {{fmt::format("p{}.py", i), "x = 1\n"}},
                         fmt::format("[runtime]\nP{0}_HOME = {{ method = 'set', value = '' }}\n"
                                     "P{0}_PATH = {{ method = 'prepend', value = '$HOME' }}\n",
                                     i));
}

struct Phases {
  std::vector<double> folder, sync, lookup_env, log_and_start, process, total, returned;
};

void report(const char* name, const std::vector<double>& values) {
  fmt::print("  {:<38} {:8.2f} ms\n", name, bench::median(values));
}

// A dev build's lines relayed to a real web view's page, build start to the page's report.
struct PageRelay {
  std::vector<double> listener, console;
  // The CPU of the same runs: the build, this process and the web view's processes.
  std::vector<double> listener_cpu, console_cpu;
  // The build itself, start to return, in the same runs.
  std::vector<double> listener_build, console_build;
  std::uint64_t lines_seen = 0;
  std::uint64_t lines_sent = 0;
};

// A page's files, compressed as the asset tool stores them; they live as long as the table.
class PageAssets {
public:
  void add(std::string key, std::string plain) {
    compressed_.push_back(std::make_unique<std::string>(bench::brotli_compress(plain)));
    keys_.push_back(std::make_unique<std::string>(std::move(key)));
    const std::string& data = *compressed_.back();
    files_.push_back({*keys_.back(),
                      {reinterpret_cast<const std::uint8_t*>(data.data()), data.size()},
                      plain.size()});
  }
  webview::EmbeddedAssetTable table() const { return {files_, {}, {}}; }

private:
  std::vector<std::unique_ptr<std::string>> compressed_;
  std::vector<std::unique_ptr<std::string>> keys_;
  std::vector<webview::EmbeddedFile> files_;
};

// Runs the page of build_relay_page.hpp in a GTK window: it asks for `builds` builds per way
// of listening. Fails when GTK cannot start or a build fails.
std::expected<PageRelay, std::string> relay_to_page(const std::string& project_id, int builds) {
  PageAssets assets;
  assets.add("/index.html", std::string(bench::kRelayPage));
  assets.add("/relay.js", std::string(bench::kRelayScript));
  // The build console's terminal, from the front-end's packages; without them the page only
  // counts.
  const fs::path xterm = fs::path(BF_BENCH_SOURCE_DIR) / "../frontend/node_modules/@xterm/xterm";
  assets.add("/xterm.js", read_file(xterm / "lib/xterm.js"));
  assets.add("/xterm.css", read_file(xterm / "css/xterm.css"));
  const webview::EmbeddedAssetTable table = assets.table();

  auto host = webview::make_gtk_host();
  if (!host)
    return std::unexpected("cannot start the GTK host: " + host.error().message());

  PageRelay relay;
  std::mutex mutex;
  std::condition_variable reported;
  std::optional<std::uint64_t> page_lines;
  std::string failure;
  std::thread measuring;
  std::optional<webview::AppHandle> handle;

  webview::Builder builder;
  builder.manage_shared(std::make_shared<DevBuildBuffer>());
  builder.invoke_handler([&](const webview::AppHandle& app, webview::Invocation inv) {
    if (inv.command == "relayed") {
      const auto args = nlohmann::json::parse(inv.args_json);
      {
        std::lock_guard lock(mutex);
        page_lines = args.at("lines").get<std::uint64_t>();
      }
      reported.notify_one();
      inv.reply.resolve("null");
    } else if (inv.command == "measure") {
      const bool console = nlohmann::json::parse(inv.args_json).at("mode") == "console";
      // The builds run beside the loop, as a command's do, and wait for the page's reports.
      // The page asks again only once the last measure has answered.
      if (measuring.joinable())
        measuring.join();
      measuring = std::thread([&, console, reply = inv.reply] {
        const DevBuildReporter reporter = dev_build_reporter(&*handle);
        for (int run = 0; run <= builds && failure.empty(); ++run) {
          {
            std::lock_guard lock(mutex);
            page_lines.reset();
          }
          const double cpu_before = bench::process_tree_cpu_seconds();
          const auto start = Clock::now();
          auto outcome = build_dev_packages(reporter, project_id, "release");
          const auto returned = Clock::now();
          if (!outcome || !outcome->success) {
            failure = "dev build failed";
            break;
          }
          std::unique_lock lock(mutex);
          if (!reported.wait_for(lock, std::chrono::seconds(60),
                                 [&] { return page_lines.has_value(); })) {
            failure = "the page never reported the build's outcome";
            break;
          }
          const auto seen = Clock::now();
          const double cpu = (bench::process_tree_cpu_seconds() - cpu_before) * 1000;
          const auto kept = handle->state<DevBuildBuffer>().snapshot();
          relay.lines_sent = kept.lines.size() + kept.dropped_lines;
          relay.lines_seen = *page_lines;
          if (run == 0)
            continue; // the first build warms the page's code paths
          (console ? relay.console : relay.listener).push_back(ms(seen - start));
          (console ? relay.console_cpu : relay.listener_cpu).push_back(cpu);
          (console ? relay.console_build : relay.listener_build).push_back(ms(returned - start));
        }
        reply.resolve("null");
      });
    } else if (inv.command == "finished") {
      inv.reply.resolve("null");
      app.exit(0);
    } else {
      inv.reply.reject_text("unknown command");
    }
  });

  webview::Context context;
  webview::WindowConfig main;
  main.label = "main";
  main.title = "build relay";
  main.width = 820;
  main.height = 520;
  context.config.windows.push_back(main);
  context.config.security.csp = "default-src 'self'; style-src 'self' 'unsafe-inline'";
  context.assets = std::make_shared<webview::EmbeddedAssets>(table);
  context.authority = fakes::listening_authority();
  auto app = builder.build(std::move(context), std::move(*host));
  if (!app)
    return std::unexpected(std::string("cannot build the application"));
  handle = app->handle();
  handle->run_on_main_thread(
      [&] { events::mount_event_registry(*handle, bindings::build_bindings().event_payloads()); });
  {
    const bench::Watchdog limit(std::chrono::minutes(10), "the page relay");
    app->run();
  }
  if (measuring.joinable())
    measuring.join();
  if (!failure.empty())
    return std::unexpected(failure);
  return relay;
}

} // namespace

int main(int argc, char** argv) {
  // The page figures need a display; without xvfb-run the headless ones still follow.
  (void)bench::ensure_display(argc, argv);
  const fs::path data = argc > 1 ? fs::path(argv[1]) : fs::path("/tmp/bf-launch-bench");
  fs::remove_all(data);
  const fs::path home = data / "home";
  fs::create_directories(home);
  set_env("HOME", home.string());
  set_env("BF_HOUDINI_INSTALL_ROOT", (data / "opt").string());
  const fs::path reports = data / "reports";
  fs::create_directories(reports);
  set_env("FAKE_HOUDINI_DIR", reports.string());
  set_env("FAKE_HOUDINI_SESSION", "none");
  set_env("FAKE_HOUDINI_BRIDGE", "off");
  set_env("FAKE_HOUDINI_EXIT", "code:0");
  fakes::FakeHoudiniInstall install(data / "opt" / "hfs20.5.123");

  fakes::FakeCloud cloud;
  cloud.answer("/v1/activity/launch", 200, "{}");
  for (int i = 0; i < kPackages; ++i)
    cloud.answer(fmt::format("/v1/registry/packages/acme/p{}", i), 200,
                 R"({"versions":[)" +
                     fakes::FakeRegistry::entry(fmt::format("acme/p{}", i), "1.0.0") + "]}");
  set_env("BF_CLOUD_API_ORIGIN", cloud.origin());

  if (!db::init_db()) {
    fmt::print(stderr, "database set-up failed\n");
    return 1;
  }
  (void)api::save_credentials(Credentials{"a1", "r1", 4'102'444'800, "Bearer",
                                          CredentialsUser{"u1", "ada@example.com", "ada", {}}});
  write_store(home);
  const Project project = forest_project();
  {
    auto db = db::open_db();
    if (!db || !db::insert_project(*db, project, std::nullopt)) {
      fmt::print(stderr, "project set-up failed\n");
      return 1;
    }
  }

  auto landmarks = std::make_shared<LandmarkLog>(std::vector<std::string>{
      "Starting package sync for project", "Package sync completed successfully",
      "Launching Houdini ", "Spawned Houdini with PID"});
  base::log::set_backend(landmarks);

  fakes::HeadlessApp app{[] {
    webview::Builder builder;
    builder.manage(session::SessionRegistry{});
    builder.manage(session::WatcherHandles{});
    builder.manage_shared(std::make_shared<api::ApiClient>());
    builder.manage_shared(std::make_shared<DevLaunchGate>());
    builder.manage_shared(std::make_shared<DevBuildBuffer>());
    return builder;
  }()};
  app.on_main([&app] {
    events::mount_event_registry(app.handle(), bindings::build_bindings().event_payloads());
    return 0;
  });
  app.listen("main", "launch-progress-event");
  webview::AppHandle handle = app.handle();
  const context::CommandContext context{&handle};

  // 1. Launch to the first line.
  const fs::path log_path = home / ".brackenfold/logs/houdini/houdini-forest.log";
  Phases phases;
  for (int run = 0; run <= kLaunches; ++run) {
    landmarks->reset();
    const auto start = Clock::now();
    auto result = commands::launch::launch_project_command(context, "forest", false, std::nullopt);
    const auto returned = Clock::now();
    if (!result) {
      fmt::print(stderr, "launch failed: {}\n", result.error().message);
      return 1;
    }
    while (read_file(log_path).find("fake houdini started") == std::string::npos)
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    const auto first_line = Clock::now();
    const auto synced_from = landmarks->at("Starting package sync for project");
    const auto synced = landmarks->at("Package sync completed successfully");
    const auto env_done = landmarks->at("Launching Houdini ");
    const auto spawned = landmarks->at("Spawned Houdini with PID");
    if (!synced_from || !synced || !env_done || !spawned) {
      fmt::print(stderr, "a landmark log line is missing\n");
      return 1;
    }
    if (run == 0)
      continue; // the first run warms the file-system caches
    phases.folder.push_back(ms(*synced_from - start));
    phases.sync.push_back(ms(*synced - *synced_from));
    phases.lookup_env.push_back(ms(*env_done - *synced));
    phases.log_and_start.push_back(ms(*spawned - *env_done));
    phases.process.push_back(ms(first_line - *spawned));
    phases.total.push_back(ms(first_line - start));
    phases.returned.push_back(ms(returned - start));
  }
  fmt::print("launch_project to the fake Houdini's first line, {} packages, median of {}:\n",
             kPackages, kLaunches);
  report("project folder", phases.folder);
  report("package sync", phases.sync);
  report("Houdini lookup, environment, hooks", phases.lookup_env);
  report("launch log, session, start", phases.log_and_start);
  report("new process to its first line", phases.process);
  report("total (goal < 150 ms)", phases.total);
  report("(command returned, activity sent)", phases.returned);

  // 2. 100,000 build lines relayed.
  const fs::path workspace = data / "ws/tool";
  fakes::write_package(workspace, "acme/tool", "1.0.0",
                       {{"build.sh", fmt::format("seq 1 {}\n", kBuildLines)}},
                       "[stage]\nprepack = ['build']\n[scripts]\nbuild = 'sh build.sh'\n");
  {
    Project linked;
    linked.id = "tooling";
    linked.name = "Tooling";
    linked.houdini_version = "20.5";
    linked.include_default_package = false;
    linked.package_ids = {"acme/tool"};
    auto db = db::open_db();
    (void)db::insert_project(*db, linked, std::nullopt);
    (void)db::insert_dev_package(*db, "acme/tool", "tooling", workspace.string());
  }
  const DevBuildReporter reporter = dev_build_reporter(&handle);
  const auto build = [&reporter] {
    const auto start = Clock::now();
    auto outcome = build_dev_packages(reporter, "tooling", "release");
    if (!outcome || !outcome->success) {
      fmt::print(stderr, "dev build failed\n");
      std::exit(1);
    }
    return ms(Clock::now() - start);
  };
  // First with no page listening (every line still serialised and offered to the windows),
  // then with the main window's page listening, the headless host keeping each event.
  std::vector<double> unseen, builds, bare;
  for (int run = 0; run <= kBuilds; ++run) {
    const double alone = build();
    const double floor = bench::seconds([&] {
      bench::run(fmt::format("cd {} && sh build.sh > /dev/null", bench::quoted(workspace)));
    });
    if (run == 0)
      continue;
    unseen.push_back(alone);
    bare.push_back(floor * 1000);
  }
  app.listen("main", "dev-build-line");
  for (int run = 0; run < kBuilds; ++run)
    builds.push_back(build());
  const auto kept = app.handle().state<DevBuildBuffer>().snapshot();
  fmt::print("dev build relaying {} lines to the page, median of {}:\n", kBuildLines, kBuilds);
  report("build, every line to the page (goal < 1 s)", builds);
  report("the same build, no page listening", unseen);
  report("the step alone, output discarded", bare);
  fmt::print("  lines kept {} (dropped {})\n", kept.lines.size(), kept.dropped_lines);
  if (bench::has_display()) {
    auto page = relay_to_page("tooling", kBuilds);
    if (!page) {
      fmt::print(stderr, "relay to a real page: {}\n", page.error());
      return 1;
    }
    fmt::print("the same build relayed to a WebKitGTK page, to the page's report, median of {}:\n",
               kBuilds);
    report("page listening, counting lines (goal < 1 s)", page->listener);
    report("(CPU, the web view's processes included)", page->listener_cpu);
    report("(the build itself returned)", page->listener_build);
    if (!page->console.empty()) {
      report("page writing each line to a terminal", page->console);
      report("(CPU, the web view's processes included)", page->console_cpu);
      report("(the build itself returned)", page->console_build);
    }
    fmt::print("  {}\n", bench::load_note());
    fmt::print("  lines the page received {} of {}\n", page->lines_seen, page->lines_sent);
  }

  // 3. The environment of a launch for the 20 packages.
  auto project_dir = projects::setup_project_directory(project, false);
  if (!project_dir) {
    fmt::print(stderr, "project folder failed\n");
    return 1;
  }
  const fs::path packages_dir = *project_dir / ".zel/packages";
  std::vector<double> deferral, assembly;
  std::size_t variables = 0;
  for (int run = 0; run <= kAssemblies; ++run) {
    const auto start = Clock::now();
    auto kept_vars =
        defer_package_declared_env_vars(prepare::project_env_map(project), project, true);
    const auto deferred = Clock::now();
    environment::EnvMap env = environment::build_child_env(
        packages_dir, project.name, std::move(kept_vars), project.env_var_methods);
    set_if_absent(env, "HOUDINI_SPLASH_MESSAGE", project.name);
    apply_remote_session_compat(env);
    apply_project_identity_env(env, project, *project_dir, ProjectScope::Personal, false);
    packages::run_bf_prepare_hooks(*project_dir, env);
    const std::string header = format_launch_header(project.id, project.houdini_version,
                                                    install.houdini(), *project_dir, env);
    const auto done = Clock::now();
    variables = env.size();
    if (run == 0 || header.empty())
      continue;
    deferral.push_back(ms(deferred - start));
    assembly.push_back(ms(done - start));
  }
  fmt::print("launch environment for {} packages ({} variables), median of {}:\n", kPackages,
             variables, kAssemblies);
  report("package-declared variables deferred", deferral);
  report("whole assembly with hooks and header", assembly);

  base::log::set_backend(nullptr);
  if (std::getenv("BF_BENCH_KEEP") == nullptr)
    fs::remove_all(data);
  return 0;
}
