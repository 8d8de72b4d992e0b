// Launches and hython runs behind a network that takes connections and never answers (a firewall
// that drops the replies, a tunnel gone half-way), standing in for both the package registry and
// the cloud service: each run asks the registry once, whatever the number of its packages and
// steps, and a launch answers without waiting for the report of its activity to the service.
#include "launch_fixture.hpp"

#include "desktop/commands/launch/hython_commands.hpp"
#include "desktop/commands/launch/launch_commands.hpp"
#include "desktop/launch/launch_target.hpp"
#include "fakes/package_folders.hpp"
#include "fakes/silent_service.hpp"
#include "zel/core/registry/registry_set.hpp"

#include <gmock/gmock.h>

namespace desktop::launch {
namespace {

using namespace std::chrono_literals;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Made before the fixture, whose cloud client it stands behind.
struct SilentPeer {
  fakes::SilentService silent;
};

class SilentNetwork : protected SilentPeer, public launch_test::LaunchFixture {
protected:
  SilentNetwork() : LaunchFixture(silent.origin()) {
    env.set("BF_CLOUD_API_ORIGIN", silent.origin());
    // The registry's own 30 seconds would only make the test slow: what is checked is how often
    // it is asked, not how long one ask waits.
    zel::core::set_registry_timeout_for_testing(200ms);
    for (const auto& [slug, path, version] :
         {std::tuple{"a", "acme/a", "1.2.0"}, {"b", "acme/b", "1.0.0"}})
      fakes::write_package(home.path() / ".zel" / "packages" / (std::string(slug) + "@" + version),
                           path, version);
    add_project("two", "20.5", [](Project& p) { p.package_ids = {"acme/a@^1.0", "acme/b"}; });
  }
  ~SilentNetwork() override {
    // Reset, the reports still waiting end at once and the application's pool can finish.
    silent.close();
    zel::core::set_registry_timeout_for_testing(std::nullopt);
  }

  std::size_t registry_asks() const { return silent.asks("/v1/registry/"); }
  std::vector<std::string> activity_outcomes() const {
    std::vector<std::string> out;
    for (const auto& line : lines(kLaunchTarget, base::log::Level::Debug))
      if (line == "Recorded launch activity event" || line.ends_with(" not recorded") ||
          line.find(" not recorded: ") != std::string::npos)
        out.push_back(line);
    return out;
  }
};

TEST_F(SilentNetwork, ARunAsksTheSilentRegistryOnceAndTheLaunchAnswersBeforeItsReport) {
  auto launched = commands::launch::launch_project_command(context(), "two", false, std::nullopt);
  ASSERT_TRUE(launched.has_value()) << launched.error().message;
  EXPECT_TRUE(launched->process_id);
  EXPECT_EQ(launched->kept_installed_packages,
            (std::vector<std::string>{"acme/a@1.2.0", "acme/b@1.0.0"}));
  EXPECT_EQ(registry_asks(), 1u) << "one ask for the whole launch: "
                                 << ::testing::PrintToString(silent.requests());
  EXPECT_THAT(activity_outcomes(), IsEmpty()) << "the launch answered before its report ended";
  ASSERT_TRUE(eventually([&] { return silent.asks("/v1/activity/launch") == 1; }))
      << "the report went out after the answer";
  EXPECT_THAT(lines(kLaunchTarget, base::log::Level::Debug),
              Contains("Launch activity of project two is sent in the background"));

  auto ran = commands::launch::run_hython(context(), "two", "print('ok')", std::nullopt,
                                          std::nullopt, false, std::nullopt, std::nullopt);
  ASSERT_TRUE(ran.has_value()) << ran.error().message;
  EXPECT_EQ(ran->stdout_text, "ok\n");
  EXPECT_EQ(ran->kept_installed_packages, launched->kept_installed_packages);
  EXPECT_EQ(registry_asks(), 2u) << "one more for the hython run";
  EXPECT_THAT(
      lines("brackenfold_desktop_lib::commands::project::launch::hython", base::log::Level::Warn),
      Contains("run_hython: the package registry was unavailable; using the installed "
               "versions of acme/a@1.2.0, acme/b@1.0.0"))
      << "the word the launch's notice uses";

  // The service resets the connection: the report ends, bounded, and says so.
  silent.close();
  ASSERT_TRUE(eventually([&] { return !activity_outcomes().empty(); }));
  EXPECT_THAT(activity_outcomes(),
              ::testing::ElementsAre(HasSubstr("Launch activity of project two not recorded: ")));
}

} // namespace
} // namespace desktop::launch
