#include "desktop/prepare/prepare_project.hpp"

#include "base/codec/json.hpp"
#include "desktop/api/cloud_fixture.hpp"
#include "desktop/db/dev_packages.hpp"
#include "desktop/db/meta.hpp"
#include "desktop/db/migration.hpp"
#include "desktop/db/projects.hpp"
#include "desktop/db/sync_cache.hpp"
#include "desktop/houdini/discovery.hpp"
#include "desktop/prepare/prepare_houdini.hpp"
#include "desktop/prepare/project_plugin_marketplace.hpp"
#include "fakes/fake_registry.hpp"
#include "fakes/fake_sidefx.hpp"
#include "fakes/files.hpp"
#include "fakes/package_folders.hpp"
#include "fakes/scoped_env.hpp"
#include "zel/package/manifest.hpp"

#include <gmock/gmock.h>

#include <fmt/core.h>

#include <atomic>
#include <mutex>

namespace desktop::prepare {
namespace {

namespace fs = std::filesystem;

class PrepareTest : public testing::CloudTest {
protected:
  PrepareTest() {
    sign_in();
    EXPECT_TRUE(db::init_db().has_value());
    fs::create_directories(home.path() / "tmp");
    env.set("TMPDIR", (home.path() / "tmp").string());
    env.set("BF_HOUDINI_INSTALL_ROOT", (home.path() / "opt").string());
    env.set("BF_SIDEFX_LAUNCHER_CLI", (home.path() / "no-launcher").string());
    env.set("BF_FAKE_LAUNCHER_ROOT", (home.path() / "opt").string());
    sidefx.list({{"20.5", {{"415", "daily"}, {"410", "gold"}, {"370", "gold"}}},
                 {"21.0", {{"440", "gold"}}}});
    sidefx.publish_installer("20.5", "410");
  }

  void add_project(const std::string& id, const std::string& version,
                   std::optional<std::string> org = std::nullopt,
                   std::vector<std::string> packages = {}) {
    Project p;
    p.id = id;
    p.name = "Shot " + id;
    p.houdini_version = version;
    p.organization_slug = std::move(org);
    p.package_ids = std::move(packages);
    p.include_default_package = false;
    auto db = db::open_db();
    ASSERT_TRUE(db::insert_project(*db, p, std::nullopt).has_value());
  }

  // A package "acme/<slug>" in the store with the given [runtime] rows.
  void add_store_package(const std::string& slug, const std::string& runtime) {
    fakes::write_package(home.path() / ".zel/packages" / (slug + "@1.0.0"), "acme/" + slug, "1.0.0",
                         {}, "[runtime]\n" + runtime);
  }

  std::expected<void, AppError> prepare(const std::string& id) {
    return prepare_project(client, downloads, id, [this](const PreparationProgressEvent& e) {
      std::lock_guard lock(mutex);
      events.push_back(base::codec::write_compact(e));
    });
  }
  std::vector<std::string> messages() {
    std::vector<std::string> out;
    for (const auto& e : events)
      out.push_back(nlohmann::json::parse(e).at("message").get<std::string>());
    return out;
  }

  fakes::ScopedEnv env;
  fakes::FakeSideFx sidefx{cloud};
  houdini::SideFxDownloadManager downloads;
  std::mutex mutex;
  std::vector<std::string> events;
};

TEST_F(PrepareTest, InstallsTheProjectsBuildOnce) {
  add_project("p1", "20.5");
  ASSERT_TRUE(prepare("p1").has_value());

  const auto messages_seen = messages();
  ASSERT_GE(messages_seen.size(), 8u);
  EXPECT_EQ(
      events.front(),
      R"({"projectId":"p1","phase":"checking","message":"Checking Houdini installation..."})");
  EXPECT_EQ(messages_seen[1], "Finding latest Houdini build...");
  EXPECT_EQ(
      events.back(),
      R"({"projectId":"p1","phase":"complete","message":"Project is ready","progress":100.0})");
  const auto has = [&](const std::string& text) {
    return std::ranges::find(events, text) != events.end();
  };
  const std::string size = std::to_string(sidefx.installer_archive("20.5.410").size());
  EXPECT_TRUE(has(R"({"projectId":"p1","phase":"verifying","message":"Verifying file )"
                  R"(integrity...","progress":100.0,"bytesDownloaded":)" +
                  size + R"(,"totalBytes":)" + size + "}"));
  EXPECT_TRUE(has(R"({"projectId":"p1","phase":"downloading","message":"Download complete",)"
                  R"("progress":100.0,"bytesDownloaded":)" +
                  size + R"(,"totalBytes":)" + size + "}"));
  EXPECT_TRUE(has(R"({"projectId":"p1","phase":"installing_houdini","message":"Running Houdini )"
                  R"(installer as your user into )" +
                  (home.path() / ".brackenfold" / "houdini" / "hfs20.5.410").string() +
                  R"( (may take 5-15 minutes)..."})"));
  EXPECT_TRUE(has(R"({"projectId":"p1","phase":"installing_houdini","message":"Installation )"
                  R"(complete","progress":100.0})"));
  EXPECT_TRUE(has(R"({"projectId":"p1","phase":"syncing_packages","message":"Setting up )"
                  R"(project..."})"));
  EXPECT_EQ(cloud.requests_to("/v1/houdini/builds").at(0).target,
            "/v1/houdini/builds?platform=linux_x86_64_gcc11.2&version=20.5&only_production=false");

  const auto installs = houdini::discover_houdini_installations();
  ASSERT_EQ(installs.size(), 1u);
  EXPECT_EQ(installs[0].version, "20.5.410");
  EXPECT_TRUE(installs[0].managed);
  auto db = db::open_db();
  const auto records = db::list_managed_installations(*db).value();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].id, "20.5.410_linux_x86_64_gcc11.2");
  EXPECT_EQ(records[0].build_number, "410");

  // Installed now: a second prepare asks nothing of SideFX.
  events.clear();
  cloud.clear_requests();
  ASSERT_TRUE(prepare("p1").has_value());
  EXPECT_EQ(messages(),
            (std::vector<std::string>{"Checking Houdini installation...", "Setting up project...",
                                      "Writing Claude Code marketplace...", "Project is ready"}));
  EXPECT_TRUE(cloud.requests().empty());

  // Removed again: the kept installer is reused, not fetched a second time.
  fs::remove_all(fs::path(installs[0].path));
  ASSERT_TRUE(prepare("p1").has_value());
  EXPECT_EQ(sidefx.fetches("/files/houdini-20.5.410-linux_x86_64_gcc11.2.tar.gz"), 0u);
  EXPECT_TRUE(fs::exists(fs::path(installs[0].path) / "bin/houdini"));
}

// The whole preparation: the build is fetched and installed, then the package is synced into
// the project, its install and enable hooks run once, and the state they leave is recorded.
TEST_F(PrepareTest, HoudiniThenPackagesWithTheirHooksAndTheInstallState) {
  env.set("BF_CLOUD_API_ORIGIN", cloud.origin());
  const fs::path record = home.path() / "hooks.txt";
  fakes::write_package(
      home.path() / ".zel/packages/tools@1.0.0", "acme/tools", "1.0.0",
      {{"hook.sh", "echo \"$1\" >> '" + record.string() + "'\n"}, {"tools.json", "{}"}},
      "[scripts]\nbf_install = 'sh hook.sh bf_install'\n"
      "bf_enable = 'sh hook.sh bf_enable'\n");
  add_project("p1", "20.5", std::nullopt, {"acme/tools@1.0.0"});
  auto prepared = prepare("p1");
  ASSERT_TRUE(prepared.has_value()) << prepared.error().message;

  const auto seen = messages();
  const auto at = [&](const std::string& text) {
    return std::ranges::find(seen, text) - seen.begin();
  };
  EXPECT_LT(at("Installation complete"), at("Setting up project..."));
  EXPECT_LT(at("Setting up project..."), at("Installing 1 package..."));
  EXPECT_LT(at("Installing 1 package..."), at("Running package install/enable hooks..."));
  EXPECT_EQ(seen.back(), "Project is ready");
  EXPECT_EQ(fakes::read_file(record), "bf_install\nbf_enable\n");
  const fs::path project = home.path() / ".brackenfold/projects/p1";
  EXPECT_TRUE(fs::exists(project / "zel.toml"));
  EXPECT_EQ(fakes::read_file(project / ".bf_install_state.json"),
            "{\n  \"installed\": [\n    \"acme/tools\"\n  ],\n  \"enabled\": [\n    "
            "\"acme/tools\"\n  ]\n}");

  // Prepared already: nothing downloaded, no hook runs twice.
  const auto fetched = sidefx.fetches("/files/houdini-20.5.410-linux_x86_64_gcc11.2.tar.gz");
  ASSERT_TRUE(prepare("p1").has_value());
  EXPECT_EQ(sidefx.fetches("/files/houdini-20.5.410-linux_x86_64_gcc11.2.tar.gz"), fetched);
  EXPECT_EQ(fakes::read_file(record), "bf_install\nbf_enable\n");
}

// A preparation hands the hooks the project's order of its packages, whatever order the project
// folder lists them in: here the project names them, once they are installed, in the reverse
// of the folder's listing, and turning them all off runs their disable hooks in that order.
TEST_F(PrepareTest, HooksRunInTheProjectsOrderOfItsPackages) {
  env.set("BF_CLOUD_API_ORIGIN", cloud.origin());
  const fs::path record = home.path() / "hooks.txt";
  std::vector<std::string> specs;
  for (const std::string slug : {"alpha", "beta", "gamma", "delta", "epsilon"}) {
    fakes::write_package(home.path() / ".zel/packages" / (slug + "@1.0.0"), "acme/" + slug, "1.0.0",
                         {{"hook.sh", "echo \"" + slug + " $1\" >> '" + record.string() + "'\n"},
                          {slug + ".json", "{}"}},
                         "[scripts]\nbf_disable = 'sh hook.sh bf_disable'\n");
    specs.push_back("acme/" + slug + "@1.0.0");
  }
  add_project("p1", "20.5", std::nullopt, specs);
  auto prepared = prepare("p1");
  ASSERT_TRUE(prepared.has_value()) << prepared.error().message;

  std::vector<std::string> reversed_listing;
  for (const auto& entry :
       fs::directory_iterator(home.path() / ".brackenfold/projects/p1/.zel/packages")) {
    const std::string file = entry.path().stem().string(); // "acme.<slug>"
    reversed_listing.insert(reversed_listing.begin(), file.substr(file.find('.') + 1));
  }
  ASSERT_EQ(reversed_listing.size(), specs.size());
  auto db = db::open_db();
  auto project = db::get_project_by_id(*db, "p1");
  ASSERT_TRUE(project);
  project->package_ids.clear();
  project->disabled_package_ids.clear();
  for (const auto& slug : reversed_listing) {
    project->package_ids.push_back("acme/" + slug + "@1.0.0");
    project->disabled_package_ids.push_back("acme/" + slug);
  }
  ASSERT_TRUE(db::write_project_columns(*db, *project));
  prepared = prepare("p1");
  ASSERT_TRUE(prepared.has_value()) << prepared.error().message;
  std::string expected;
  for (const auto& slug : reversed_listing)
    expected += slug + " bf_disable\n";
  EXPECT_EQ(fakes::read_file(record), expected);
}

// A preparation readies what a dev launch runs: a package developed for the project comes from
// its working folder, not from the registry.
TEST_F(PrepareTest, APackageDevelopedForTheProjectIsPreparedFromItsWorkingFolder) {
  env.set("BF_CLOUD_API_ORIGIN", cloud.origin());
  const fs::path workspace = fakes::write_package(home.path() / "ws/tool", "acme/tool", "1.0.0");
  add_project("p1", "20.5", std::nullopt, {"acme/tool"});
  {
    auto db = db::open_db();
    ASSERT_TRUE(db::insert_dev_package(*db, "acme/tool", "p1", workspace.string()).has_value());
  }
  auto prepared = prepare("p1");
  ASSERT_TRUE(prepared.has_value()) << prepared.error().message;
  EXPECT_THAT(fakes::read_file(home.path() / ".brackenfold/projects/p1/zel.toml"),
              ::testing::HasSubstr("# acme/tool (overridden by dev package)\n\"acme/tool\" = { "
                                   "path = \"" +
                                   workspace.string() + "\", link = true }\n"));
}

// A registry that fails or cannot be reached is no answer about a package: the preparation
// fails with the registry's reason, told once, and the package the project had stays installed.
TEST_F(PrepareTest, ARegistryThatCannotBeAskedFailsThePreparationAndRemovesNothing) {
  env.set("BF_CLOUD_API_ORIGIN", cloud.origin());
  fakes::FakeRegistry registry;
  const auto use_registry = [&](const std::string& url) {
    fakes::write_text(home.path() / ".zel/config.toml",
                      "[[registries]]\nname = \"team\"\nurl = \"" + url + "\"\ntype = \"api\"\n");
  };
  use_registry(registry.base_url());
  registry.versions("acme/a", {fakes::FakeRegistry::entry("acme/a", "1.0.0")});
  add_store_package("a", "");
  add_project("p1", "20.5", std::nullopt, {"acme/a"});
  auto ready = prepare("p1");
  ASSERT_TRUE(ready.has_value()) << ready.error().message;
  const fs::path project = home.path() / ".brackenfold/projects/p1";
  const fs::path houdini_file = project / ".zel/packages/acme.a.json";
  const fs::path installed = home.path() / ".zel/packages/a@1.0.0/zel.toml";
  ASSERT_TRUE(fs::exists(houdini_file));

  registry.answer("/packages/acme/a", 500, "oops");
  events.clear();
  const auto failing = prepare("p1");
  ASSERT_FALSE(failing.has_value());
  EXPECT_EQ(failing.error().message,
            "Could not look up package 'acme/a': Registry answered HTTP status 500 "
            "Internal Server Error for " +
                registry.base_url() + "/packages/acme/a");
  EXPECT_NE(messages().back(), "Project is ready");
  EXPECT_TRUE(fs::exists(houdini_file));
  EXPECT_TRUE(fs::exists(installed));

  use_registry("http://127.0.0.1:9/v1/registry");
  const auto unreachable = prepare("p1");
  ASSERT_FALSE(unreachable.has_value());
  EXPECT_THAT(unreachable.error().message,
              ::testing::StartsWith("Could not look up package 'acme/a': registry 'team' could "
                                    "not be asked: Failed to connect to registry: request to "
                                    "http://127.0.0.1:9/v1/registry/packages/acme/a failed: "));
  EXPECT_TRUE(fs::exists(houdini_file));
  EXPECT_TRUE(fs::exists(installed));

  // A pinned package asks the registry only in the sync, whose message names the cause once.
  add_project("p2", "20.5", std::nullopt, {"probe/pkg0@1.0.0"});
  const auto pinned = prepare("p2");
  ASSERT_FALSE(pinned.has_value());
  const std::string& message = pinned.error().message;
  const std::string request = "request to http://127.0.0.1:9/v1/registry/packages/probe/pkg0/";
  ASSERT_NE(message.find(request), std::string::npos) << message;
  EXPECT_EQ(message.find(request, message.find(request) + 1), std::string::npos) << message;
}

TEST_F(PrepareTest, UnavailableBuildsAndUnknownProjects) {
  add_project("p22", "22.0");
  add_project("pgone", "20.5.999");
  EXPECT_EQ(prepare("p22").error().message,
            "SideFX has no builds listed for Houdini 22.0 (available series: 20.5, 21.0)");
  const auto gone = prepare("pgone");
  EXPECT_EQ(gone.error().message, "Houdini 20.5 build 999 is no longer available from SideFX");
  ASSERT_TRUE(gone.error().details.has_value());
  EXPECT_EQ(std::get<HoudiniBuildUnavailable>(*gone.error().details).available_builds.size(), 3u);
  events.clear();
  EXPECT_EQ(prepare("nobody").error().message, "Project not found: nobody");
  EXPECT_TRUE(events.empty());

  // Listed, but the service has no installer for it: the error carries the service's answer as
  // it came (the page reads the service's own words out of it).
  add_project("p21", "21.0");
  const auto refused = prepare("p21");
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().code, ErrorCode::ApiError);
  EXPECT_EQ(refused.error().message, R"({"error":"no such build"})");
  EXPECT_EQ(refused.error().status, 404);
}

TEST_F(PrepareTest, ATeamProjectIsPreparedAsTheServiceHasItWithTheDraftOver) {
  TeamProject team;
  team.id = "t1";
  team.name = "Hero";
  team.version = 3;
  team.houdini_version = "20.0.625";
  team.include_default_package = false;
  {
    auto db = db::open_db();
    ASSERT_TRUE(db::upsert_cache(*db, {team}, "acme").has_value());
    // The user's draft moves the project to another build; that build is the one prepared.
    ASSERT_TRUE(db->execute("INSERT INTO team_project_drafts (project_id, org_slug, team_slug,"
                            " data, updated_at) VALUES ('t1', 'acme', 'fx', ?1, 'now')",
                            std::string(R"({"houdiniVersion":"20.5.410"})"))
                    .has_value());
  }
  cloud.answer("/v1/organizations/acme/teams/my-projects/versions", 200,
               R"({"versions":[{"id":"t1","version":3,"updatedAt":"x"}]})");
  ASSERT_TRUE(prepare("t1").has_value()) << prepare("t1").error().message;
  const auto seen = messages();
  ASSERT_GE(seen.size(), 3u);
  EXPECT_EQ(seen[0], "Checking for updates...");
  EXPECT_EQ(seen[1], "Checking Houdini installation...");
  EXPECT_EQ(seen.back(), "Project is ready");
  EXPECT_EQ(cloud.requests_to("/v1/houdini/builds").at(0).target,
            "/v1/houdini/builds?platform=linux_x86_64_gcc11.2&version=20.5&only_production=false&"
            "organization=acme");

  // A refresh that fails ends the preparation after its first step.
  events.clear();
  cloud.answer("/v1/organizations/acme/teams/my-projects/versions", 500, "{}");
  const auto failed = prepare("t1");
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(messages(), std::vector<std::string>{"Checking for updates..."});
}

TEST_F(PrepareTest, CancelAndOrganizations) {
  add_project("p1", "20.5", "My Studio");
  add_project("p2", "20.5", "personal");
  std::atomic<bool> prepared{false};
  std::thread cancel([this, &prepared] {
    // The download registers under "project-p1" once the build is resolved, which on a busy
    // machine can take any time: the cancel is asked for until the preparation has ended.
    while (!prepared) {
      downloads.cancel_download("project-p1");
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  std::string big(16 * 1024 * 1024, 'x');
  cloud.answer("/files/big", fakes::ScriptedAnswer{.status = 200,
                                                   .body = big,
                                                   .content_type = "application/x",
                                                   .chunked = true,
                                                   .chunk_delay = std::chrono::milliseconds(2)});
  sidefx.link("20.5", "410",
              {{"filename", "big"},
               {"download_url", cloud.origin() + "/files/big"},
               {"hash", fakes::FakeSideFx::md5_hex(big)},
               {"size", big.size()}});
  const auto cancelled = prepare("p1");
  prepared = true;
  cancel.join();
  EXPECT_EQ(cancelled.error().message, "Download cancelled");
  EXPECT_EQ(cloud.requests_to("/v1/houdini/builds").at(0).target,
            "/v1/houdini/builds?platform=linux_x86_64_gcc11.2&version=20.5&only_production=false&"
            "organization=My%20Studio");
  cloud.clear_requests();
  (void)prepare("p2");
  EXPECT_EQ(cloud.requests_to("/v1/houdini/builds").at(0).target.find("organization"),
            std::string::npos);
}

TEST_F(PrepareTest, ThePreciseVersionGoesThroughTheLauncher) {
  env.set("BF_SIDEFX_LAUNCHER_CLI", std::string(BF_FAKE_HOUDINI_DIR) + "/houdini_installer");
  add_project("p1", "21.0.440");
  add_project("p2", "21.0");
  ASSERT_TRUE(prepare("p1").has_value());
  EXPECT_EQ(messages()[1], "Installing Houdini via the SideFX Launcher...");
  EXPECT_EQ(messages()[2], "Launching Houdini Launcher...");
  EXPECT_TRUE(cloud.requests_to("/v1/houdini/builds").empty());
  auto db = db::open_db();
  EXPECT_EQ(db::list_managed_installations(*db)->at(0).version, "21.0.440");
  EXPECT_TRUE(houdini::discover_houdini_installations().at(0).managed);

  // A prefix takes the direct route even with the Launcher there.
  env.set("BF_HOUDINI_INSTALL_ROOT", (home.path() / "elsewhere").string());
  sidefx.publish_installer("21.0", "440");
  events.clear();
  ASSERT_TRUE(prepare("p2").has_value());
  EXPECT_EQ(messages()[1], "Finding latest Houdini build...");

  // The Launcher's failure is not followed by a download.
  env.set("BF_FAKE_LAUNCHER", "fail:4");
  add_project("p3", "20.5.370");
  cloud.clear_requests();
  EXPECT_EQ(prepare("p3").error().message, "Houdini Launcher install failed (exit=4).");
  EXPECT_TRUE(cloud.requests().empty());
}

TEST_F(PrepareTest, AMissingRequiredVariableStopsBeforeAnyHoudiniWork) {
  add_store_package("needy", "NEEDED = { method = 'set', required = true }\n");
  add_project("p1", "20.5", std::nullopt, {"acme/needy"});
  cloud.clear_requests();
  const auto refused = prepare("p1");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, ErrorCode::ValidationError);
  EXPECT_EQ(refused.error().message,
            "This project is missing a required package variable: NEEDED (from acme/needy). Open "
            "the project and set it on the package's card, where it is shown as a required field "
            "— or use that package's Configure… button if it has one.");
  EXPECT_EQ(messages(), std::vector<std::string>{"Checking Houdini installation..."});
  EXPECT_TRUE(cloud.requests().empty());
}

TEST_F(PrepareTest, TheMarketplaceFollowsThePackagesAndTheDiscoverySetting) {
  add_store_package("tools", "BF_CLAUDE_PLUGINS = { method = 'set', value = "
                             "'$ZEL_PACKAGE_ROOT/claude:relative/skipped' }\n");
  fs::create_directories(home.path() / ".zel/packages/tools@1.0.0/claude/.claude-plugin");
  Project project;
  project.id = "p1";
  project.name = "My Shot";
  project.package_ids = {"acme/tools"};
  project.include_default_package = false;
  const PreparationContext context{client, downloads, project, "personal", "p1", {}};
  const fs::path folder = home.path() / ".brackenfold/claude-projects/brackenfold-personal-my-shot";
  const fs::path registry = home.path() / ".claude/plugins/known_marketplaces.json";

  write_project_plugin_marketplace(context);
  EXPECT_TRUE(fs::exists(folder / "claude/.claude-plugin"));
  EXPECT_TRUE(fs::exists(folder / ".claude-plugin/marketplace.json"));
  EXPECT_FALSE(fs::exists(registry)) << "discovery is off by default";

  {
    auto db = db::open_db();
    ASSERT_TRUE(db::meta_set(*db, "claude_plugins_discovery", "true"));
  }
  write_project_plugin_marketplace(context);
  EXPECT_TRUE(
      nlohmann::json::parse(fakes::read_file(registry)).contains("brackenfold-personal-my-shot"));

  // Nothing left to offer: the folder and its registration go.
  Project bare = project;
  bare.package_ids.clear();
  write_project_plugin_marketplace({client, downloads, bare, "personal", "p1", {}});
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_EQ(fakes::read_file(registry), "{}");
}

// The step offers the plugin folders of the packages it is handed; when they cannot be resolved
// the marketplace already written stays as it was.
TEST_F(PrepareTest, TheMarketplaceIsBuiltFromThePackagesItIsHanded) {
  const fs::path root = home.path() / "dev/tools";
  fs::create_directories(root / "claude/.claude-plugin");
  auto manifest = zel::package::read_manifest_text(fakes::manifest_text(
      "acme/tools", "0.1.0",
      "[runtime]\nBF_CLAUDE_PLUGINS = { method = 'set', value = '$ZEL_PACKAGE_ROOT/claude' }\n"));
  ASSERT_TRUE(manifest.has_value());
  Project project;
  project.id = "p1";
  project.name = "My Shot";
  project.package_ids = {"acme/tools"};
  project.include_default_package = false;
  const PreparationContext context{client, downloads, project, "personal", "p1", {}};
  const fs::path folder = home.path() / ".brackenfold/claude-projects/brackenfold-personal-my-shot";

  std::vector<std::string> asked;
  write_project_plugin_marketplace(context, [&](const Project& asked_for) {
    asked.push_back(asked_for.id);
    return std::expected<std::vector<packages::ResolvedPackage>, AppError>(
        std::vector<packages::ResolvedPackage>{{"acme/tools", root, *manifest, true}});
  });
  EXPECT_EQ(asked, std::vector<std::string>{"p1"});
  EXPECT_TRUE(fs::exists(folder / "claude/.claude-plugin"));
  const std::string listing = fakes::read_file(folder / ".claude-plugin/marketplace.json");

  write_project_plugin_marketplace(context, [](const Project&) {
    return std::expected<std::vector<packages::ResolvedPackage>, AppError>(
        std::unexpected(AppError{ErrorCode::InternalError, "store unreadable"}));
  });
  EXPECT_EQ(fakes::read_file(folder / ".claude-plugin/marketplace.json"), listing);
}

TEST(PrepareRoutes, LauncherOnlyForPreciseVersions) {
  const fs::path cli = "/x/houdini_installer";
  EXPECT_EQ(launcher_route_for_version(cli, "20.5.410"), cli);
  EXPECT_EQ(launcher_route_for_version(cli, "20..5"), cli);
  EXPECT_EQ(launcher_route_for_version(cli, "20.5"), std::nullopt);
  EXPECT_EQ(launcher_route_for_version(std::nullopt, "20.5.410"), std::nullopt);
}

} // namespace
} // namespace desktop::prepare
