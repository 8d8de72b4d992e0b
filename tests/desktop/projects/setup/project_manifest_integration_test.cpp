// The project folder and its generated `zel.toml`, against a fake registry and the fake cloud
// service (for the cloud's own registry), with developer and local package links in a real
// database: the text equals golden files byte for byte, texts that need escaping get it, and
// the package manager reads the file back.
#include "desktop/projects/package_sync.hpp"
#include "desktop/projects/project_folder.hpp"
#include "desktop/projects/project_manifest.hpp"

#include <gmock/gmock.h>

#include "base/codec/json.hpp"
#include "desktop/api/credentials_store.hpp"
#include "desktop/db/dev_packages.hpp"
#include "desktop/db/local_packages.hpp"
#include "desktop/db/migration.hpp"
#include "fakes/capturing_log.hpp"
#include "fakes/connect_proxy.hpp"
#include "fakes/fake_cloud.hpp"
#include "fakes/fake_registry.hpp"
#include "fakes/files.hpp"
#include "fakes/package_folders.hpp"
#include "fakes/scoped_env.hpp"
#include "fakes/temp_home.hpp"
#include "fakes/through_proxy.hpp"
#include "zel/package/load_manifest.hpp"

#include <fstream>

namespace desktop::projects {
namespace {

namespace fs = std::filesystem;
using fakes::FakeRegistry;

std::string replace_all(std::string text, std::string_view from, std::string_view to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

class ProjectManifestTest : public ::testing::Test {
protected:
  void SetUp() override {
    env.set("BF_CLOUD_API_ORIGIN", cloud.origin());
    ASSERT_TRUE(db::init_db().has_value());
    fs::create_directories(home.path() / ".zel");
    std::ofstream(home.path() / ".zel" / "config.toml")
        << "[[registries]]\nname = \"team\"\nurl = \"" << registry.base_url()
        << "\"\ntype = \"api\"\n";
    ASSERT_TRUE(api::save_credentials(Credentials{"a", "r", 1'900'000'000, "Bearer",
                                                  CredentialsUser{"u1", "a@x", "Ada L.", {}}})
                    .has_value());
    registry.versions("brackenfold/brackenfold",
                      {FakeRegistry::entry("brackenfold/brackenfold", "3.1.0")});
    registry.versions("studio/resolved",
                      {FakeRegistry::entry("studio/resolved", "2.0.0", "\"yanked\":true"),
                       FakeRegistry::entry("studio/resolved", "1.5.0"),
                       FakeRegistry::entry("studio/resolved", "1.4.0")});
    registry.versions("studio/yanked",
                      {FakeRegistry::entry("studio/yanked", "1.0.0", "\"yanked\":true")});
  }

  Project sample() const {
    Project p;
    p.id = "p-1";
    p.name = "My Project";
    p.houdini_version = "20.5.410";
    p.package_ids = {"studio/pinned@^1.2", "studio/resolved", "dev/tool@2.0", "studio/yanked",
                     "studio/missing",     "studio/off@1",    "local/alpha"};
    p.disabled_package_ids = {"studio/off@9"};
    p.env_vars = {{"PATH_EXTRA", "C:\\x;\"q\""}, {"HOUDINI_PATH", "&"}, {"OFF", "1"}};
    p.env_var_methods = {{"HOUDINI_PATH", EnvVarMethod::Prepend}};
    p.disabled_env_vars = {"OFF"};
    return p;
  }
  void link_packages() {
    auto db = db::open_db();
    ASSERT_TRUE(db::insert_dev_package(*db, "dev/tool", "p-1", "C:\\dev\\tool").has_value());
    ASSERT_TRUE(db::insert_local_package(*db, "local/zeta", "p-1", "/home/ada/zeta").has_value());
    ASSERT_TRUE(db::insert_local_package(*db, "local/alpha", "p-1", "/home/ada/alpha").has_value());
    ASSERT_TRUE(db::insert_dev_package(*db, "other/x", "p-2", "/elsewhere").has_value());
  }
  std::string golden(const std::string& name) const {
    const std::string text = fakes::read_file(fs::path(BF_TESTS_DIR) /
                                              "desktop/projects/setup/golden" / (name + ".toml"));
    return replace_all(replace_all(text, "{registry}", registry.base_url()), "{cloud}",
                       cloud.origin());
  }

  fakes::TempHome home;
  fakes::ScopedEnv env;
  fakes::FakeCloud cloud;
  FakeRegistry registry;
};

TEST_F(ProjectManifestTest, TheGeneratedManifestEqualsTheGoldenFiles) {
  link_packages();
  for (const bool dev : {true, false}) {
    auto text = generate_project_manifest(sample(), dev);
    ASSERT_TRUE(text.has_value()) << text.error().message();
    EXPECT_EQ(text->text, golden(dev ? "dev_overrides_on" : "dev_overrides_off"));
    // What only gets a comment is named, so that a run can say it goes without them.
    EXPECT_EQ(text->left_out,
              (std::vector<std::string>{"studio/yanked", "studio/missing", "local/alpha"}));
  }
}

TEST_F(ProjectManifestTest, TheFolderHoldsTheRecordAndTheManifestThatReadsBack) {
  Project p = sample();
  p.name = "a\"b\\c";
  p.package_ids = {"we\"ird/na\\me@1.0", "ok/pkg@=2.0.0"};
  p.include_default_package = false;
  p.env_vars = {{"NEEDS QUOTES", "line\nbreak"}};
  auto dir = setup_project_directory(p, false);
  ASSERT_TRUE(dir.has_value()) << dir.error().message;
  EXPECT_EQ(*dir, home.path() / ".brackenfold" / "projects" / "p-1");
  EXPECT_EQ(fakes::read_file(*dir / "project.json"), base::codec::write_pretty(p));

  auto manifest = zel::package::load_manifest(*dir / "zel.toml");
  ASSERT_TRUE(manifest.has_value()) << manifest.error().message() << "\n"
                                    << fakes::read_file(*dir / "zel.toml");
  EXPECT_EQ(manifest->package.name, "a\"b\\c");
  EXPECT_EQ(manifest->package.path.text(), "ada-l/a-b-c");
  ASSERT_NE(manifest->dependencies.find("we\"ird/na\\me"), nullptr);
  ASSERT_NE(manifest->dependencies.find("ok/pkg"), nullptr);
  ASSERT_NE(manifest->runtime.find("NEEDS QUOTES"), nullptr);
}

TEST_F(ProjectManifestTest, SectionsFollowTheProjectsContent) {
  struct Case {
    std::string version;
    std::vector<std::string> packages;
    bool compat;
  };
  const std::vector<Case> cases{{"20.5", {}, true},
                                {"+20.05.1", {}, true},
                                {"21", {}, false},
                                {"x.5", {}, false},
                                {"", {}, false}};
  for (const auto& c : cases) {
    Project p;
    p.id = "!!!";
    p.name = "???";
    p.houdini_version = c.version;
    p.include_default_package = false;
    auto generated = generate_project_manifest(p, true);
    ASSERT_TRUE(generated.has_value());
    const std::string* text = &generated->text;
    EXPECT_TRUE(text->starts_with("[package]\npath = \"ada-l/project\"\n")) << *text;
    EXPECT_EQ(text->find("[compat]") != std::string::npos, c.compat) << c.version;
    EXPECT_EQ(text->find("[dependencies]"), std::string::npos);
    EXPECT_EQ(text->find("[runtime]"), std::string::npos);
  }
  Project p;
  p.id = "p-9";
  p.name = "X";
  p.houdini_version = "+20.05.1";
  p.include_default_package = false;
  EXPECT_THAT(generate_project_manifest(p, false).value_or(GeneratedManifest{}).text,
              ::testing::HasSubstr("houdini = \">=+20.05\""));
}

TEST_F(ProjectManifestTest, NoPackagesNeedsNoRegistryWhileAListedOneDoes) {
  std::ofstream(home.path() / ".zel" / "config.toml")
      << "[[registries]]\nname = \"bad\"\nurl = \"ftp://nowhere\"\ntype = \"git\"\n";
  Project p = sample();
  p.package_ids.clear();
  p.include_default_package = false;
  EXPECT_TRUE(generate_project_manifest(p, true).has_value());
  p.package_ids = {"a/b"};
  auto failed = generate_project_manifest(p, true);
  ASSERT_FALSE(failed.has_value());
  EXPECT_THAT(failed.error().message(),
              ::testing::StartsWith("Could not connect to package registry. Please check your ZEL "
                                    "configuration. ("));
}

// Only the registries' definite "no such package" writes a package off as a comment: one that
// could not be asked fails the folder, and the manifest before it stays, so that the sync does
// not take the package out of the project.
TEST_F(ProjectManifestTest, ARegistryThatCannotBeAskedFailsInsteadOfDroppingThePackage) {
  Project p = sample();
  p.package_ids = {"studio/resolved", "acme/a"};
  p.include_default_package = false;
  registry.versions("acme/a", {FakeRegistry::entry("acme/a", "1.0.0")});
  auto dir = setup_project_directory(p, false);
  ASSERT_TRUE(dir.has_value()) << dir.error().message;
  const std::string before = fakes::read_file(*dir / "zel.toml");
  ASSERT_THAT(before, ::testing::HasSubstr("\"acme/a\" = \"1.0.0\"\n"));

  const std::string url = registry.base_url() + "/packages/acme/a";
  registry.answer("/packages/acme/a", 500, "oops");
  auto failing = setup_project_directory(p, false);
  ASSERT_FALSE(failing.has_value());
  EXPECT_EQ(failing.error().code, ErrorCode::PackageError);
  EXPECT_EQ(failing.error().message,
            "Could not look up package 'acme/a': Registry answered HTTP status 500 Internal Server "
            "Error for " +
                url);
  EXPECT_EQ(fakes::read_file(*dir / "zel.toml"), before);

  registry.answer("/packages/acme/a", 200, "<html>");
  auto unreadable = generate_project_manifest(p, false);
  ASSERT_FALSE(unreadable.has_value());
  EXPECT_THAT(
      unreadable.error().message(),
      ::testing::StartsWith("Could not look up package 'acme/a': Failed to parse registry data: "));

  registry.answer("/packages/acme/a", 404, "");
  auto missing = generate_project_manifest(p, false);
  ASSERT_TRUE(missing.has_value()) << missing.error().message();
  EXPECT_THAT(missing->text, ::testing::HasSubstr("\n# acme/a (not found in registry)\n"));

  std::ofstream(home.path() / ".zel" / "config.toml", std::ios::trunc)
      << "[[registries]]\nname = \"gone\"\nurl = \"http://127.0.0.1:9/v1\"\ntype = \"api\"\n";
  auto unreachable = generate_project_manifest(p, false);
  ASSERT_FALSE(unreachable.has_value());
  EXPECT_THAT(unreachable.error().message(),
              ::testing::StartsWith("Could not look up package 'studio/resolved': registry "
                                    "'gone' could not be asked: Failed to connect to registry: "
                                    "request to http://127.0.0.1:9/v1/packages/studio/resolved "
                                    "failed: "));
}

// A run keeps installed versions only while the registries cannot be asked at all: out of reach,
// behind a gateway that says they are down, or a git index that was never cloned. A registry that
// answers, with an error status or an index that does not read, keeps its error, since what it
// holds may differ from what is installed here; what it answered is said, not a failed connect.
TEST_F(ProjectManifestTest, OnlyARegistryOutOfReachLetsARunKeepTheInstalledVersion) {
  Project p = sample();
  p.package_ids = {"acme/a"};
  p.include_default_package = false;
  fakes::write_package(home.path() / ".zel" / "packages" / "a@1.0.0", "acme/a", "1.0.0");
  const auto run = [&] {
    return set_up_project_folder(p, false, UnreachableRegistry::KeepInstalled);
  };
  const std::string url = registry.base_url() + "/packages/acme/a";
  struct Answer {
    int status;
    std::string body;
    std::string error; // the start of the run's error
  };
  for (const auto& [status, body, error] : std::vector<Answer>{
           {500, "oops",
            "Could not look up package 'acme/a': Registry answered HTTP status 500 Internal "
            "Server Error for " +
                url},
           {401, "no", "Could not look up package 'acme/a': Registry answered HTTP status 401 "},
           {200, "<html>", "Could not look up package 'acme/a': Failed to parse registry data: "},
       }) {
    registry.answer("/packages/acme/a", status, body);
    auto answered = run();
    ASSERT_FALSE(answered.has_value()) << status;
    EXPECT_EQ(answered.error().code, ErrorCode::PackageError);
    EXPECT_THAT(answered.error().message, ::testing::StartsWith(error));
    EXPECT_THAT(answered.error().message, ::testing::Not(::testing::HasSubstr("installed")));
  }
  registry.answer("/packages/acme/a", 404, "");
  auto missing = run();
  ASSERT_TRUE(missing.has_value()) << missing.error().message;
  EXPECT_EQ(missing->left_out, std::vector<std::string>{"acme/a"});
  EXPECT_TRUE(missing->kept_installed.empty());

  const auto kept = [&](const std::string& what) {
    auto unreachable = run();
    ASSERT_TRUE(unreachable.has_value()) << what << ": " << unreachable.error().message;
    EXPECT_EQ(unreachable->kept_installed, std::vector<std::string>{"acme/a@1.0.0"}) << what;
    EXPECT_THAT(fakes::read_file(unreachable->dir / "zel.toml"),
                ::testing::HasSubstr("\n# acme/a (registry unreachable, installed version kept)\n"
                                     "\"acme/a\" = \"1.0.0\"\n"))
        << what;
  };
  for (const int gateway : {502, 503, 504}) {
    registry.answer("/packages/acme/a", gateway, "down");
    kept(std::to_string(gateway));
  }
  std::ofstream(home.path() / ".zel" / "config.toml", std::ios::trunc)
      << "[[registries]]\nname = \"gone\"\nurl = \"http://127.0.0.1:9/v1\"\ntype = \"api\"\n";
  kept("closed port");
  // Behind a proxy that opens the tunnel, a registry that then fails the handshake is out of
  // reach all the same: the proxy's "200 Connection established" is not its answer.
  std::ofstream(home.path() / ".zel" / "config.toml", std::ios::trunc)
      << "[[registries]]\nname = \"studio\"\nurl = \"https://registry.invalid/v1\"\n"
         "type = \"api\"\n";
  for (const auto tunnel :
       {fakes::ConnectProxy::Tunnel::Closes, fakes::ConnectProxy::Tunnel::Garbage}) {
    fakes::ConnectProxy proxy(tunnel);
    const fakes::ThroughProxy through(proxy.origin());
    kept(tunnel == fakes::ConnectProxy::Tunnel::Closes ? "tunnel closed" : "no TLS in the tunnel");
    EXPECT_FALSE(proxy.requests().empty());
  }
  std::ofstream(home.path() / ".zel" / "config.toml", std::ios::trunc)
      << "[[registries]]\nname = \"index\"\nurl = \"http://127.0.0.1:9/index.git\"\n"
         "type = \"git\"\n";
  kept("git index never cloned");
}

// A pinned version the store does not hold as written (a range, or one not installed) is asked of
// the registries before the sync would ask for it: out of reach, the run takes the newest
// installed version inside it that suits the project's Houdini; with none, it ends naming the
// package, the range and why, the plain reason before the HTTP library's words.
TEST_F(ProjectManifestTest, APinnedRangeOutOfReachTakesAnInstalledVersionInsideIt) {
  Project p = sample();
  p.include_default_package = false;
  const fs::path store = home.path() / ".zel" / "packages";
  fakes::write_package(store / "a@1.0.0", "acme/a", "1.0.0");
  fakes::write_package(store / "a@1.4.0", "acme/a", "1.4.0");
  fakes::write_package(store / "a@1.9.0", "acme/a", "1.9.0", {}, "[compat]\nhoudini = '>=21'\n");
  fakes::write_package(store / "a@2.0.0", "acme/a", "2.0.0");
  const auto run = [&](const std::string& id) {
    p.package_ids = {id};
    return set_up_project_folder(p, false, UnreachableRegistry::KeepInstalled);
  };

  // Online, the range is written as given; one the store holds as written asks nothing.
  registry.builds("acme/a", "1", {FakeRegistry::entry("acme/a", "1.4.0")});
  auto online = run("acme/a@1");
  ASSERT_TRUE(online.has_value()) << online.error().message;
  EXPECT_TRUE(online->kept_installed.empty());
  EXPECT_THAT(fakes::read_file(online->dir / "zel.toml"),
              ::testing::HasSubstr("\n\"acme/a\" = \"1\"\n"));
  registry.clear_requests();
  ASSERT_TRUE(run("acme/a@2.0.0").has_value());
  EXPECT_TRUE(registry.requests().empty()) << "an installed pinned version asks no registry";

  std::ofstream(home.path() / ".zel" / "config.toml", std::ios::trunc)
      << "[[registries]]\nname = \"gone\"\nurl = \"http://127.0.0.1:9/v1\"\ntype = \"api\"\n";
  struct Case {
    std::string id;
    std::string kept;
  };
  for (const auto& [id, kept] : std::vector<Case>{{"acme/a@1", "acme/a@1.4.0"},
                                                  {"acme/a@^1.0", "acme/a@1.4.0"},
                                                  {"acme/a@~1.0", "acme/a@1.0.0"},
                                                  {"acme/a@>=1.0, <3", "acme/a@2.0.0"},
                                                  {"acme/a@2.0.0", ""}}) {
    auto offline = run(id);
    ASSERT_TRUE(offline.has_value()) << id << ": " << offline.error().message;
    if (kept.empty()) {
      EXPECT_TRUE(offline->kept_installed.empty()) << id;
      continue;
    }
    EXPECT_EQ(offline->kept_installed, std::vector<std::string>{kept}) << id;
    EXPECT_THAT(fakes::read_file(offline->dir / "zel.toml"),
                ::testing::HasSubstr("\n\"acme/a\" = \"" + kept.substr(7) + "\"\n"))
        << id;
  }

  struct Refused {
    std::string id;
    std::string why;
  };
  for (const auto& [id, why] : std::vector<Refused>{
           {"acme/a@3", "the installed 2.0.0, 1.9.0, 1.4.0, 1.0.0 do not match 3"},
           {"acme/a@1.9", "the installed 1.9.0 does not suit Houdini 20.5.410"},
           {"acme/a@1.2.0", "the installed 2.0.0, 1.9.0, 1.4.0, 1.0.0 do not match 1.2.0"},
           {"acme/b@1", "no version of it is installed on this computer"}}) {
    auto refused = run(id);
    ASSERT_FALSE(refused.has_value()) << id;
    EXPECT_EQ(refused.error().code, ErrorCode::PackageError);
    EXPECT_THAT(refused.error().message,
                ::testing::StartsWith("Could not look up package '" + id + "': " + why +
                                      ", and registry 'gone' could not be asked: Failed to "
                                      "connect to registry: request to "))
        << id;
  }
}

TEST_F(ProjectManifestTest, AnIdThatIsNotOneFolderNameTouchesNothing) {
  for (const std::string& id : std::vector<std::string>{"", ".", "..", "../escape", "a/b", "a\\b",
                                                        std::string("a\0b", 3)}) {
    Project p = sample();
    p.id = id;
    auto refused = setup_project_directory(p, false);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().code, ErrorCode::ValidationError);
    EXPECT_THAT(refused.error().message, ::testing::StartsWith("Invalid project id for a folder "
                                                               "name: "));
  }
  EXPECT_FALSE(fs::exists(home.path() / ".brackenfold" / "projects"));
  EXPECT_FALSE(fs::exists(home.path() / ".brackenfold" / "escape"));
}

TEST(RedactedManifest, RuntimeValuesNeverReachTheLog) {
  EXPECT_EQ(redacted_manifest("[package]\nname = \"x\"\n"), "[package]\nname = \"x\"\n");
  EXPECT_EQ(redacted_manifest("[package]\n\n[runtime]\nA = { method = \"set\", value = \"s3cr3t\" "
                              "}\r\n\nstray\n"),
            "[package]\n\n[runtime]\nA = <redacted>\n<redacted line>\n");
}

TEST_F(ProjectManifestTest, ThePackageSyncInstallsTheFoldersLinkedPackageOrSaysWhatFailed) {
  const fs::path linked = home.path() / "work" / "zeta";
  fs::create_directories(linked);
  std::ofstream(linked / "zel.toml") << "[package]\npath = \"local/zeta\"\nname = \"Zeta\"\n"
                                        "version = \"0.2.0\"\n";
  {
    auto db = db::open_db();
    ASSERT_TRUE(db::insert_local_package(*db, "local/zeta", "p-1", linked.string()).has_value());
  }
  Project p = sample();
  p.package_ids.clear();
  p.include_default_package = false;
  auto dir = setup_project_directory(p, false);
  ASSERT_TRUE(dir.has_value()) << dir.error().message;
  auto synced = sync_project_packages(*dir, p);
  EXPECT_TRUE(synced.has_value()) << synced.error().message;

  p.package_ids = {"studio/missing@1.0.0"};
  dir = setup_project_directory(p, false);
  ASSERT_TRUE(dir.has_value());
  auto failed = sync_project_packages(*dir, p);
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().code, ErrorCode::PackageError);
  EXPECT_THAT(failed.error().message,
              ::testing::StartsWith("Failed to install packages for project 'My Project': "));
}

TEST(InstallPackagesError, AMissingFieldNamesTheOutdatedManifest) {
  EXPECT_EQ(install_packages_error("P", "bad: missing field `version` at line 3"),
            "A package in project 'P' was published with an outdated manifest format (missing "
            "required field 'version'). The package creator needs to republish it with a current "
            "version of ZEL. See the desktop logs to identify which package failed.");
  EXPECT_EQ(install_packages_error("P", "missing field `version"),
            "Failed to install packages for project 'P': missing field `version");
}

} // namespace
} // namespace desktop::projects
