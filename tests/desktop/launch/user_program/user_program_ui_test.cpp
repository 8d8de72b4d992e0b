// The program as scripts/run builds it: the variables that point a test build at loopback
// stand-ins (the cloud service's origin, the update endpoint and its key) and let WebDriver
// drive it are ignored. A test build, given the same variables, follows them.
#include "desktop/launch/program_ui_fixture.hpp"
#include "fakes/fake_cloud.hpp"
#include "fakes/files.hpp"
#include "fakes/http_server.hpp"
#include "fakes/test_time.hpp"

#include <csignal>
#include <fstream>
#include <signal.h>

using namespace program_ui;

TEST_F(ProgramUi, TheProgramUsersGetIgnoresTheTestVariables) {
  ASSERT_TRUE(fs::exists(BF_USER_PROGRAM)) << "scripts/test builds it before the tests";
  fakes::FakeCloud cloud;
  fakes::HttpServer updates;
  // A signed-in user: the start renews the stored sign-in at the cloud service.
  const fs::path app_home = home_.path() / ".brackenfold";
  fs::create_directories(app_home);
  std::ofstream(app_home / "credentials.json")
      << R"({"accessToken":"a1","refreshToken":"r1","expiresAt":1700003600,"tokenType":"Bearer",)"
         R"("user":{"id":"u1","email":"ada@example.com","username":"ada","avatarUrl":null}})";
  fs::permissions(app_home / "credentials.json", fs::perms::owner_read | fs::perms::owner_write);
  env_.set("BF_CLOUD_API_ORIGIN", cloud.origin());
  env_.set("BF_UPDATE_ENDPOINT", updates.url("/update/{{current_version}}"));
  env_.set("BF_UPDATE_PUBKEY", "not a key");

  // A test build takes the update key from the environment, and cannot start with this one.
  EXPECT_NE(run_program({}), 0);

  platform::SpawnOptions options;
  options.program = BF_USER_PROGRAM;
  options.out = platform::Stdio::null();
  options.err = platform::Stdio::null();
  auto child = platform::spawn(options);
  ASSERT_TRUE(child);
  const fs::path log_file = app_home / "logs/brackenfold.log";
  const auto log = [&] { return fakes::read_file(log_file); };
  // The page's start renews the sign-in with the built-in service, which fails here (or
  // refuses): either way the check ends, and only then are the stand-ins looked at.
  // A resolver that does not answer at once can hold the renewal up to its connect time-out.
  const auto until = std::chrono::steady_clock::now() + fakes::scaled(60s);
  while (log().find("Auth check failed") == std::string::npos &&
         std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(100ms);
  ASSERT_NE(log().find("Auth check failed"), std::string::npos) << log();
  EXPECT_TRUE(cloud.requests().empty())
      << "the cloud origin was not taken from BF_CLOUD_API_ORIGIN";
  EXPECT_TRUE(updates.requests().empty());
  EXPECT_EQ(log().find(cloud.origin()), std::string::npos);
  EXPECT_NE(log().find("first page load in web view 'main'"), std::string::npos)
      << "the update key from BF_UPDATE_PUBKEY did not stop the start";

  ASSERT_EQ(::kill(child->pid(), SIGTERM), 0);
  auto status = child->wait_for(fakes::scaled(20s));
  ASSERT_TRUE(status && *status);
  EXPECT_EQ((*status)->code, 0);
}
