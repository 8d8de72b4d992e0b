// The program `brackenfold` itself under a private X server, started by WebKitWebDriver with a
// home, XDG folders and desktop helper programs of its own for each test.
#pragma once

#include "fakes/desktop_tools.hpp"
#include "fakes/files.hpp"
#include "fakes/free_port.hpp"
#include "fakes/run_program.hpp"
#include "fakes/scoped_env.hpp"
#include "fakes/temp_home.hpp"
#include "fakes/test_time.hpp"
#include "platform/fs/file_lock.hpp"
#include "platform/process/process.hpp"
#include "webview/webdriver_client.hpp"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace program_ui {

using namespace std::chrono_literals;
using Json = nlohmann::json;
namespace fs = std::filesystem;

// Leaves a signed-in user's stored credentials in `home`, as an earlier sign-in does (the access
// token "acc-1" for user "u-7"), so that the program starts signed in.
inline void write_credentials(const std::filesystem::path& home) {
  namespace fs = std::filesystem;
  const fs::path folder = home / ".brackenfold";
  fs::create_directories(folder);
  fs::permissions(folder, fs::perms::owner_all);
  std::ofstream(folder / "credentials.json")
      << R"({"accessToken":"acc-1","refreshToken":"ref-1","expiresAt":4102444800,)"
         R"("tokenType":"Bearer","user":{"id":"u-7","email":"ada@example.com","username":"ada.l"}})";
  fs::permissions(folder / "credentials.json", fs::perms::owner_read | fs::perms::owner_write);
}

class ProgramUi : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    const auto xvfb = webview_test::find_program("Xvfb");
    driver_program_ = webview_test::find_program("WebKitWebDriver");
    if (!xvfb || !driver_program_)
      return;
    if (auto server = webview_test::start_private_display(*xvfb))
      xvfb_ = new webview_test::Xvfb(std::move(*server));
  }
  static void TearDownTestSuite() {
    delete xvfb_;
    xvfb_ = nullptr;
  }

  void SetUp() override {
    if (xvfb_ == nullptr)
      GTEST_SKIP() << "Xvfb or WebKitWebDriver is not installed";
    const fs::path run = home_.path() / "run";
    fs::create_directories(run);
    fs::permissions(run, fs::perms::owner_all);
    env_.set("XDG_RUNTIME_DIR", run.string());
    env_.set("XDG_CONFIG_HOME", (home_.path() / ".config").string());
    env_.set("XDG_DATA_HOME", (home_.path() / ".local/share").string());
    env_.set("XDG_CACHE_HOME", (home_.path() / ".cache").string());
    env_.set("BF_UPDATE_ENDPOINT", std::nullopt);
    env_.set("BF_UPDATE_PUBKEY", std::nullopt);
    // Programs started side by side each serve the remote-control API on a port of their own.
    remote_api_port_ = fakes::free_loopback_port();
    env_.set("BF_REMOTE_API_PORT", std::to_string(remote_api_port_));
    tools_.emplace(home_.path() / "tools");
  }

  // A session over the program (at `program`), its environment as set up to here.
  std::unique_ptr<webview_test::WebDriverSession> open(const std::string& program = BF_PROGRAM,
                                                       const std::vector<std::string>& args = {}) {
    for (int attempt = 1;; ++attempt) {
      driver_.reset();
      wait_for_earlier_program_end();
      fs::remove(driver_output());
      auto driver = webview_test::WebDriver::start(*driver_program_, driver_output());
      EXPECT_TRUE(driver.has_value()) << driver.error();
      if (!driver)
        return nullptr;
      driver_.emplace(std::move(*driver));
      bool port_taken = false;
      auto session = open_unless_the_inspector_port_is_taken(program, args, port_taken);
      if (port_taken && attempt < 3) {
        EXPECT_TRUE(eventually([&] { return programs_of_this_test().empty(); }, 60s));
        continue;
      }
      EXPECT_TRUE(session.has_value()) << session.error() << "\n" << what_the_start_left();
      if (!session)
        return nullptr;
      (*session)->before_end([this] { end_programs(); });
      wait_for_live_page(**session);
      return std::move(*session);
    }
  }

  // The driver hands the program a loopback port it found free for the inspector it connects
  // through, and the program binds it a moment later: a server of another test can take the
  // port in between, and the driver then waits in vain for the program. That start is ended as
  // soon as the program says so, before it has come far enough to change what the test's next
  // start finds, and `port_taken` tells the caller to start again.
  std::expected<std::unique_ptr<webview_test::WebDriverSession>, std::string>
  open_unless_the_inspector_port_is_taken(const std::string& program,
                                          const std::vector<std::string>& args, bool& port_taken) {
    auto pending = std::async(std::launch::async, [&] { return driver_->open(program, args); });
    while (pending.wait_for(20ms) != std::future_status::ready) {
      if (port_taken || !inspector_port_was_taken())
        continue;
      port_taken = true;
      for (const int pid : programs_of_this_test())
        ::kill(pid, SIGKILL);
      driver_->stop();
    }
    return pending.get();
  }

  // Whether the program the driver started could not serve its inspector on the port given.
  bool inspector_port_was_taken() const {
    return fakes::read_file(driver_output()).find("Failed to start remote inspector server") !=
           std::string::npos;
  }

  // A start after a signed-in one shows the kept picture of the shell until the page's scripts
  // take the window over, and that picture takes no clicks: a step run on it would be lost. The
  // page is live once the root's content is the scripts' own, not the inert picture. A page that
  // never gets there is left to the test's own steps to report.
  static void wait_for_live_page(webview_test::WebDriverSession& session) {
    session.run("const t0 = Date.now(); const poll = () => { const r ="
                " document.getElementById('root'); const c = r && r.firstElementChild;"
                " if (c && !c.hasAttribute('inert')) done('live');"
                " else if (Date.now() - t0 > " +
                std::to_string(fakes::scaled(std::chrono::seconds(15)).count()) +
                ") done('not live'); else setTimeout(poll, 20); }; poll();");
  }

  // Ends the programs this test started (those run in its own home's runtime folder) as a
  // termination request does, and waits for them to go, so that each runs its own exit rather
  // than being killed with its driver. The port is no mark of them: the program users get does
  // not serve it, so another test can be handed the same free port meanwhile.
  void end_programs() {
    const std::vector<int> pids = programs_of_this_test();
    for (const int pid : pids)
      ::kill(pid, SIGTERM);
    const bool ended =
        eventually([&] { return std::ranges::none_of(pids, platform::is_alive); }, 60s);
    EXPECT_TRUE(ended) << "the program did not end after its termination request\n"
                       << (ended ? std::string() : where_programs_wait(pids));
  }

  // The programs this test started.
  std::vector<int> programs_of_this_test() const {
    std::vector<int> pids;
    for (const auto& [pid, name] : processes_of_this_test())
      if (name == "brackenfold")
        pids.push_back(pid);
    return pids;
  }

  // The processes run in this test's own home's runtime folder, each with its program's name.
  std::vector<std::pair<int, std::string>> processes_of_this_test() const {
    const std::string marker = "XDG_RUNTIME_DIR=" + (home_.path() / "run").string();
    std::vector<std::pair<int, std::string>> found;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
      const std::string name = entry.path().filename().string();
      if (name.find_first_not_of("0123456789") != std::string::npos)
        continue;
      const int pid = std::stoi(name);
      const auto executable = platform::executable_path(pid);
      if (!executable)
        continue;
      std::ifstream variables(entry.path() / "environ", std::ios::binary);
      std::string variable;
      while (std::getline(variables, variable, '\0')) {
        if (variable == marker) {
          found.emplace_back(pid, executable->filename().string());
          break;
        }
      }
    }
    return found;
  }

  // Where the driver's output and that of the programs it starts (a crash's last words among
  // it) are kept for the report of a start that fails.
  fs::path driver_output() const { return home_.path() / "driver-output.log"; }

  // What a start that never reached the driver left behind: the processes of this test still
  // running (WebKit's among them), what its programs are doing, the end of the program's log
  // and of what the driver and the programs printed.
  std::string what_the_start_left() {
    std::string report = "processes of this test:";
    for (const auto& [pid, name] : processes_of_this_test())
      report += " " + name + "(" + std::to_string(pid) + ")";
    report += "\n" + where_programs_wait(programs_of_this_test());
    const std::string output = fakes::read_file(driver_output());
    return report + "\ndriver output:\n" +
           output.substr(output.size() > 4000 ? output.size() - 4000 : 0);
  }

  // What a program that does not end is doing: each thread's stack, when gdb is installed, and
  // the end of the program's log.
  std::string where_programs_wait(const std::vector<int>& pids) {
    std::string report;
    const auto gdb = webview_test::find_program("gdb");
    for (const int pid : pids) {
      if (!platform::is_alive(pid))
        continue;
      report += "program " + std::to_string(pid) + ":\n";
      if (!gdb)
        continue;
      platform::SpawnOptions options;
      options.program = *gdb;
      options.args = {"-p", std::to_string(pid), "-batch", "-ex", "thread apply all bt"};
      options.in = platform::Stdio::null();
      std::istringstream stacks(fakes::program_output(options));
      for (std::string line; std::getline(stacks, line);) {
        if (line.starts_with("Thread ") || line.starts_with("#"))
          report += line.substr(0, 200) + "\n";
      }
    }
    std::ifstream log(home_.path() / ".brackenfold/logs/brackenfold.log");
    std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    return report + "log:\n" + text.substr(text.size() > 4000 ? text.size() - 4000 : 0);
  }

  // The program of an earlier session can still be ending when the next one is opened; a start
  // in the meantime would hand itself over to it and end, leaving the driver without a window.
  // Its shutdown joins background work, which takes long on a machine busy with a full test run.
  void wait_for_earlier_program_end() {
    const fs::path lock = home_.path() / "run" / "com.brackenfold.desktop-si.lock";
    if (!fs::exists(lock))
      return;
    EXPECT_TRUE(eventually(
        [&] {
          auto taken = platform::fs::try_lock_exclusive(lock);
          return !taken || taken->has_value();
        },
        60s))
        << "the program of the earlier session did not end";
  }

  // Runs the program to its end; its exit code, or -1 when it did not end in time.
  static int run_program(std::vector<std::string> args) {
    platform::SpawnOptions options;
    options.program = BF_PROGRAM;
    options.args = std::move(args);
    options.out = platform::Stdio::null();
    auto child = platform::spawn(options);
    if (!child)
      return -1;
    auto status = child->wait_for(fakes::scaled(20s));
    if (!status || !*status) {
      (void)child->kill();
      return -1;
    }
    return (*status)->code;
  }

  // Whether `condition` holds within `limit` (scaled). A start of the program may take as long
  // as a WebDriver session's start, which waits up to a minute on a busy machine.
  static bool eventually(const std::function<bool()>& condition, std::chrono::seconds limit = 15s) {
    return fakes::eventually(condition, limit, 50ms);
  }

  fakes::TempHome home_;
  fakes::ScopedEnv env_;
  std::uint16_t remote_api_port_ = 0;
  std::optional<fakes::DesktopTools> tools_;
  std::optional<webview_test::WebDriver> driver_;

  static inline webview_test::Xvfb* xvfb_ = nullptr;
  static inline std::optional<std::string> driver_program_;
};

inline Json ok(const Json& value) {
  return Json{{"ok", true}, {"value", value}};
}

} // namespace program_ui
