// The program `brackenfold` itself under a private X server, started by WebKitWebDriver with a
// home, XDG folders and desktop helper programs of its own for each test.
#pragma once

#include "fakes/desktop_tools.hpp"
#include "fakes/free_port.hpp"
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
#include <memory>
#include <optional>
#include <string>
#include <thread>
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
    driver_.reset();
    wait_for_earlier_program_end();
    auto driver = webview_test::WebDriver::start(*driver_program_);
    EXPECT_TRUE(driver.has_value()) << driver.error();
    if (!driver)
      return nullptr;
    driver_.emplace(std::move(*driver));
    auto session = driver_->open(program, args);
    EXPECT_TRUE(session.has_value()) << session.error();
    if (!session)
      return nullptr;
    (*session)->before_end([this] { end_programs(); });
    return std::move(*session);
  }

  // Ends the programs this test started (those run in its own home's runtime folder) as a
  // termination request does, and waits for them to go, so that each runs its own exit rather
  // than being killed with its driver. The port is no mark of them: the program users get does
  // not serve it, so another test can be handed the same free port meanwhile.
  void end_programs() {
    const std::string marker = "XDG_RUNTIME_DIR=" + (home_.path() / "run").string();
    std::vector<int> pids;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
      const std::string name = entry.path().filename().string();
      if (name.find_first_not_of("0123456789") != std::string::npos)
        continue;
      const int pid = std::stoi(name);
      const auto executable = platform::executable_path(pid);
      if (!executable || executable->filename() != "brackenfold")
        continue;
      std::ifstream variables(entry.path() / "environ", std::ios::binary);
      std::string variable;
      while (std::getline(variables, variable, '\0')) {
        if (variable == marker) {
          pids.push_back(pid);
          break;
        }
      }
    }
    for (const int pid : pids)
      ::kill(pid, SIGTERM);
    EXPECT_TRUE(eventually([&] { return std::ranges::none_of(pids, platform::is_alive); }, 60s))
        << "the program did not end after its termination request";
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
