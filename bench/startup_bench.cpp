// Start-up figure: the time from exec to the main window's first page load, for the program
// `brackenfold` (on an existing installation: its database, log and tray in place) beside a
// bare GTK window with one WebKit view loading the same page. Runs under xvfb-run when there
// is no display; the two sides take turns, and medians are reported.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <fmt/core.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "paired_runs.hpp"
#include "xvfb_reexec.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRuns = 12;
constexpr std::string_view kBareLoaded = "bare window: page loaded";
// The framework's log line (on standard output) when a web view has loaded its first page.
constexpr std::string_view kProgramLoaded = "first page load in web view 'main'";

// The bare side: one window, one view, the page from disk; prints a line once it has loaded.
int bare_window(const char* page) {
  gtk_init(nullptr, nullptr);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
  GtkWidget* view = webkit_web_view_new();
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(view, "load-changed",
                   G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer) {
                     if (event == WEBKIT_LOAD_FINISHED) {
                       fmt::print("{}\n", kBareLoaded);
                       std::fflush(stdout);
                       std::_Exit(0);
                     }
                   }),
                   nullptr);
  const std::string uri = "file://" + std::string(page);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), uri.c_str());
  gtk_widget_show_all(window);
  gtk_main();
  return 1;
}

// Starts `argv` with `env` added and times it until a line of its output contains `marker`;
// the child is ended then. None when it ends or stays silent for 60 s.
std::optional<double> time_until(const std::vector<std::string>& argv,
                                 const std::vector<std::pair<std::string, std::string>>& env,
                                 std::string_view marker) {
  int fds[2];
  if (::pipe(fds) != 0)
    return std::nullopt;
  const auto started = Clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(fds[1], 1);
    ::close(fds[0]);
    ::close(fds[1]);
    for (const auto& [name, value] : env)
      ::setenv(name.c_str(), value.c_str(), 1);
    std::vector<char*> args;
    for (const auto& arg : argv)
      args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  ::close(fds[1]);
  std::optional<double> elapsed;
  std::string seen;
  char buffer[4096];
  const auto deadline = started + std::chrono::seconds(60);
  while (!elapsed && Clock::now() < deadline) {
    const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
    if (n <= 0)
      break;
    seen.append(buffer, static_cast<std::size_t>(n));
    if (seen.find(marker) != std::string::npos)
      elapsed = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
  }
  ::kill(pid, SIGTERM);
  ::close(fds[0]);
  ::waitpid(pid, nullptr, 0);
  return elapsed;
}

// The page the program embeds: the front-end built into this build folder, or the placeholder.
fs::path page_to_load(const fs::path& build_dir) {
  const fs::path built = build_dir / "frontend" / "dist" / "index.html";
  if (fs::exists(built))
    return built;
  return fs::path(BF_BENCH_SOURCE_DIR).parent_path() / "src/desktop/context/placeholder/index.html";
}

} // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string_view(argv[1]) == "--bare")
    return bare_window(argv[2]);
  if (::geteuid() == 0)
    ::setenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS", "1", 1);
  if (!bench::ensure_display(argc, argv)) {
    fmt::print(stderr, "startup_bench: no display and no xvfb-run\n");
    return 1;
  }
  const fs::path self = fs::canonical("/proc/self/exe");
  const fs::path program = self.parent_path().parent_path() / "src" / "desktop" / "brackenfold";
  if (!fs::exists(program)) {
    fmt::print(stderr, "startup_bench: {} is not built\n", program.string());
    return 1;
  }
  const fs::path home = fs::temp_directory_path() / fmt::format("bf-startup-bench-{}", ::getpid());
  fs::create_directories(home / "run");
  fs::permissions(home / "run", fs::perms::owner_all);
  const std::vector<std::pair<std::string, std::string>> env{
      {"HOME", home.string()},
      {"XDG_RUNTIME_DIR", (home / "run").string()},
      {"XDG_CONFIG_HOME", (home / ".config").string()},
      {"XDG_DATA_HOME", (home / ".local/share").string()},
      {"XDG_CACHE_HOME", (home / ".cache").string()}};
  const std::string page = page_to_load(self.parent_path().parent_path()).string();

  // The first start makes the installation (database, autostart entry); it is not counted.
  (void)time_until({program.string()}, env, kProgramLoaded);
  std::vector<double> ours, bare;
  for (int i = 0; i < kRuns; ++i) {
    const bool ours_first = i % 2 == 0;
    for (int side = 0; side < 2; ++side) {
      if ((side == 0) == ours_first) {
        if (auto ms = time_until({program.string()}, env, kProgramLoaded))
          ours.push_back(*ms);
      } else if (auto ms = time_until({self.string(), "--bare", page}, {}, kBareLoaded)) {
        bare.push_back(*ms);
      }
    }
  }
  fs::remove_all(home);
  if (ours.empty() || bare.empty()) {
    fmt::print(stderr, "startup_bench: a side never loaded its page ({} / {} runs)\n", ours.size(),
               bare.size());
    return 1;
  }
  const double a = bench::median(ours), b = bench::median(bare);
  fmt::print("exec to first page load (median of {} runs, {})\n", kRuns, page);
  fmt::print("  brackenfold        {:8.1f} ms\n", a);
  fmt::print("  bare GTK + WebKit  {:8.1f} ms\n", b);
  fmt::print("  ratio              {:8.2f}x (goal: within 1.2x)\n", a / b);
  return 0;
}
