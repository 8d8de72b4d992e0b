// Launches and hython runs while the cloud service (and with it the package registry) cannot be
// reached: what the project needs and has installed is enough to start, whether or not the project
// ever ran in its folder; a package with no installed version that suits ends the run, naming it.
#include "launch_fixture.hpp"

#include "desktop/commands/launch/hython_commands.hpp"
#include "desktop/commands/launch/launch_commands.hpp"
#include "fakes/files.hpp"
#include "fakes/package_folders.hpp"

#include <gmock/gmock.h>

namespace desktop::launch {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

class OfflineLaunch : public launch_test::LaunchFixture {
protected:
  OfflineLaunch() {
    env.set("BF_CLOUD_API_ORIGIN", cloud.origin());
    for (const std::string name :
         {"brackenfold/brackenfold", "acme/tool", "acme/never", "acme/added"})
      cloud.answer("/v1/registry/packages/" + name, 200,
                   R"({"versions":[{"name":")" + name +
                       R"(","vers":"1.0.0","dl":"https://dl.example/x.zip"}]})");
    install_in_store("brackenfold", "brackenfold/brackenfold");
    install_in_store("tool", "acme/tool");
    // No packages at all; two installed ones (the session bridge among them); one never
    // installed.
    add_project("bare");
    add_project("installed", "20.5", [](Project& p) {
      p.include_default_package = true;
      p.package_ids = {"acme/tool"};
    });
    add_project("fresh", "20.5", [](Project& p) { p.package_ids = {"acme/never"}; });
  }

  void install_in_store(const std::string& slug, const std::string& path,
                        const std::string& version = "1.0.0", const std::string& extra = "") {
    fakes::write_package(home.path() / ".zel" / "packages" / (slug + "@" + version), path, version,
                         {}, extra);
  }
  std::expected<LaunchResult, AppError> launch(const std::string& id) {
    return commands::launch::launch_project_command(context(), id, false, std::nullopt);
  }
  std::expected<HythonResult, AppError> hython(const std::string& id) {
    return commands::launch::run_hython(context(), id, "print('ok')", std::nullopt, std::nullopt,
                                        false, std::nullopt, std::nullopt);
  }
  std::string manifest(const std::string& id) {
    return fakes::read_file(home.path() / ".brackenfold" / "projects" / id / "zel.toml");
  }
};

TEST_F(OfflineLaunch, WhatIsInstalledStartsAndWhatIsNotEndsTheRunNamingIt) {
  // Each project has run once while the service answered: the folder's manifest names 1.0.0.
  for (const std::string id : {"bare", "installed"}) {
    auto online = launch(id);
    ASSERT_TRUE(online.has_value()) << id << ": " << online.error().message;
    EXPECT_FALSE(online->kept_installed_packages) << id;
  }
  // Newer versions arrive in the store meanwhile, through other projects; the one for another
  // Houdini is never a candidate.
  install_in_store("tool", "acme/tool", "1.1.0");
  install_in_store("tool", "acme/tool", "9.0.0", "[compat]\nhoudini = '>=21'\n");
  cloud.stop();

  auto bare = launch("bare");
  ASSERT_TRUE(bare.has_value()) << bare.error().message;
  EXPECT_FALSE(bare->kept_installed_packages);

  auto installed = launch("installed");
  ASSERT_TRUE(installed.has_value()) << installed.error().message;
  EXPECT_TRUE(installed->success);
  EXPECT_EQ(installed->kept_installed_packages,
            (std::vector<std::string>{"brackenfold/brackenfold@1.0.0", "acme/tool@1.0.0"}))
      << "the versions the project ran with last, not the newest";
  EXPECT_THAT(manifest("installed"), HasSubstr("\n\"acme/tool\" = \"1.0.0\"\n"));
  const auto report = fakes::fake_houdini_report(reports, static_cast<int>(*installed->process_id));
  ASSERT_TRUE(report);
  EXPECT_EQ(report->at("env").at("HOUDINI_PACKAGE_DIR"),
            (home.path() / ".brackenfold/projects/installed/.zel/packages").string())
      << "the installed packages are in the launch's environment";

  auto ran = hython("installed");
  ASSERT_TRUE(ran.has_value()) << ran.error().message;
  EXPECT_EQ(ran->stdout_text, "ok\n");
  EXPECT_EQ(ran->kept_installed_packages, installed->kept_installed_packages);
  auto bare_run = hython("bare");
  ASSERT_TRUE(bare_run.has_value()) << bare_run.error().message;
  EXPECT_FALSE(bare_run->kept_installed_packages);

  // acme/never was never installed: the run ends before the folder is written, naming it and
  // not the session bridge package beside it, which is installed.
  const auto names_the_package = [&](const AppError& error) {
    EXPECT_EQ(error.code, ErrorCode::PackageError);
    // The plain reason first, the HTTP library's words last.
    EXPECT_THAT(error.message,
                StartsWith("Could not look up package 'acme/never': no version of it is installed "
                           "on this computer, and registry 'brackenfold' could not be asked: "
                           "Failed to connect to registry: request to " +
                           cloud.origin() + "/v1/registry/packages/acme/never failed: "));
  };
  auto fresh = launch("fresh");
  ASSERT_FALSE(fresh.has_value());
  names_the_package(fresh.error());
  auto fresh_run = hython("fresh");
  ASSERT_FALSE(fresh_run.has_value());
  names_the_package(fresh_run.error());
  EXPECT_FALSE(fs::exists(home.path() / ".brackenfold/projects/fresh/zel.toml"));
}

// A project made while offline, or never prepared, has no manifest of its own to keep versions
// from; nor has a package added since the last run: each takes the newest installed version that
// suits the project's Houdini.
TEST_F(OfflineLaunch, WithoutALastManifestTheNewestSuitableInstalledVersionIsTaken) {
  auto online = launch("installed");
  ASSERT_TRUE(online.has_value()) << online.error().message;
  install_in_store("added", "acme/added", "2.0.0");
  install_in_store("added", "acme/added", "2.5.0", "[compat]\nhoudini = '^19'\n");
  install_in_store("brackenfold", "brackenfold/brackenfold", "1.2.0");
  cloud.stop();
  add_project("offline", "20.5", [](Project& p) { p.include_default_package = true; });
  auto db = db::open_db();
  auto edited = db::get_project_by_id(*db, "installed");
  ASSERT_TRUE(edited.has_value());
  edited->package_ids.push_back("acme/added");
  ASSERT_TRUE(db::write_project_columns(*db, *edited).has_value());

  auto made_offline = launch("offline");
  ASSERT_TRUE(made_offline.has_value()) << made_offline.error().message;
  EXPECT_EQ(made_offline->kept_installed_packages,
            (std::vector<std::string>{"brackenfold/brackenfold@1.2.0"}));
  auto run = hython("offline");
  ASSERT_TRUE(run.has_value()) << run.error().message;
  EXPECT_EQ(run->kept_installed_packages, made_offline->kept_installed_packages);

  auto added = launch("installed");
  ASSERT_TRUE(added.has_value()) << added.error().message;
  EXPECT_EQ(added->kept_installed_packages,
            (std::vector<std::string>{"brackenfold/brackenfold@1.0.0", "acme/tool@1.0.0",
                                      "acme/added@2.0.0"}));
  EXPECT_THAT(manifest("installed"), HasSubstr("\n\"acme/added\" = \"2.0.0\"\n"));
}

// A gateway that answers 502, 503 or 504 for the registry behind it says the registry is down:
// the prepared project starts with its installed versions as with the registry's port closed, and
// a package with none installed ends the run with what the gateway answered, not a failed connect.
TEST_F(OfflineLaunch, AGatewayThatSaysTheRegistryIsDownKeepsTheInstalledVersions) {
  auto online = launch("installed");
  ASSERT_TRUE(online.has_value()) << online.error().message;
  for (const std::string name : {"brackenfold/brackenfold", "acme/tool", "acme/never"})
    cloud.answer("/v1/registry/packages/" + name, 503, "down");

  auto installed = launch("installed");
  ASSERT_TRUE(installed.has_value()) << installed.error().message;
  EXPECT_EQ(installed->kept_installed_packages,
            (std::vector<std::string>{"brackenfold/brackenfold@1.0.0", "acme/tool@1.0.0"}));
  auto ran = hython("installed");
  ASSERT_TRUE(ran.has_value()) << ran.error().message;
  EXPECT_EQ(ran->kept_installed_packages, installed->kept_installed_packages);

  auto fresh = launch("fresh");
  ASSERT_FALSE(fresh.has_value());
  EXPECT_EQ(fresh.error().message,
            "Could not look up package 'acme/never': no version of it is installed on this "
            "computer, and registry 'brackenfold' could not be asked: Registry answered HTTP "
            "status 503 Service Unavailable for " +
                cloud.origin() + "/v1/registry/packages/acme/never");
  EXPECT_THAT(fresh.error().message, Not(HasSubstr("Failed to connect")));
}

// A project that pins a version range starts offline with the newest installed version inside it
// that suits its Houdini, listed as kept; with none inside, the run ends naming the package, the
// range and why.
TEST_F(OfflineLaunch, APinnedRangeTakesTheNewestInstalledVersionInsideIt) {
  install_in_store("ranged", "acme/ranged", "1.0.0");
  install_in_store("ranged", "acme/ranged", "1.2.0");
  install_in_store("ranged", "acme/ranged", "1.3.0", "[compat]\nhoudini = '>=21'\n");
  install_in_store("ranged", "acme/ranged", "2.0.0");
  add_project("ranged", "20.5", [](Project& p) {
    p.package_ids = {"acme/tool@1", "acme/ranged@^1.0"};
  });
  add_project("beyond", "20.5", [](Project& p) { p.package_ids = {"acme/ranged@3"}; });
  cloud.stop();

  auto ranged = launch("ranged");
  ASSERT_TRUE(ranged.has_value()) << ranged.error().message;
  EXPECT_TRUE(ranged->success);
  EXPECT_EQ(ranged->kept_installed_packages,
            (std::vector<std::string>{"acme/tool@1.0.0", "acme/ranged@1.2.0"}));
  EXPECT_THAT(manifest("ranged"), HasSubstr("\n\"acme/ranged\" = \"1.2.0\"\n"));
  auto ran = hython("ranged");
  ASSERT_TRUE(ran.has_value()) << ran.error().message;
  EXPECT_EQ(ran->stdout_text, "ok\n");
  EXPECT_EQ(ran->kept_installed_packages, ranged->kept_installed_packages);

  auto beyond = launch("beyond");
  ASSERT_FALSE(beyond.has_value());
  EXPECT_EQ(beyond.error().code, ErrorCode::PackageError);
  EXPECT_THAT(beyond.error().message,
              StartsWith("Could not look up package 'acme/ranged@3': the installed 2.0.0, 1.3.0, "
                         "1.2.0, 1.0.0 do not match 3, and registry 'brackenfold' could not be "
                         "asked: Failed to connect to registry: "));
}

// Offline, a pinned range is checked at the installed version the run goes on with: a required
// variable that version declares refuses the range as it refuses the exact pin, and once set, the
// range runs.
TEST_F(OfflineLaunch, APinnedRangeChecksTheRequiredVariablesOfTheVersionItRunsWith) {
  for (const std::string version : {"1.0.0", "1.2.0"})
    install_in_store("a", "acme/a", version,
                     "[runtime]\nACME_LICENSE = { method = 'set', required = true }\n");
  const std::vector<std::pair<std::string, std::string>> pins{{"exact", "1.2.0"},
                                                              {"range", "^1.0"}};
  for (const auto& [id, pin] : pins) {
    add_project(id, "20.5", [&](Project& p) { p.package_ids = {"acme/a@" + pin}; });
    add_project(id + "-licensed", "20.5", [&](Project& p) {
      p.package_ids = {"acme/a@" + pin};
      p.env_vars = {{"ACME_LICENSE", "site"}};
    });
  }
  cloud.stop();

  for (const auto& [id, pin] : pins) {
    const auto refused = [&](const AppError& error) {
      EXPECT_EQ(error.code, ErrorCode::ValidationError) << pin;
      EXPECT_THAT(error.message, StartsWith("This project is missing a required package variable: "
                                            "ACME_LICENSE (from acme/a). "))
          << pin;
    };
    auto launched = launch(id);
    ASSERT_FALSE(launched.has_value()) << pin;
    refused(launched.error());
    auto ran = hython(id);
    ASSERT_FALSE(ran.has_value()) << pin;
    refused(ran.error());

    auto licensed = launch(id + "-licensed");
    ASSERT_TRUE(licensed.has_value()) << pin << ": " << licensed.error().message;
    EXPECT_EQ(licensed->kept_installed_packages,
              pin == "^1.0" ? std::optional(std::vector<std::string>{"acme/a@1.2.0"})
                            : std::nullopt);
    auto licensed_run = hython(id + "-licensed");
    ASSERT_TRUE(licensed_run.has_value()) << pin << ": " << licensed_run.error().message;
    EXPECT_EQ(licensed_run->stdout_text, "ok\n");
  }
}

} // namespace
} // namespace desktop::launch
