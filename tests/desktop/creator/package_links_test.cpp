// Dev-package overrides and local packages through the dispatcher: the folder and target
// checks, the minimal manifest a folder without one receives, and the conflict rule.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <thread>

#include "desktop/creator/local_package_manifest.hpp"
#include "desktop/db/migration.hpp"
#include "desktop/db/mod.hpp"
#include "fakes/command_call.hpp"
#include "fakes/desktop_tools.hpp"
#include "fakes/files.hpp"
#include "fakes/package_folders.hpp"
#include "fakes/temp_home.hpp"
#include "zel/package/manifest.hpp"

namespace desktop::creator {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct PackageLinks : ::testing::Test {
  fakes::TempHome home;

  void SetUp() override {
    ASSERT_TRUE(db::init_db());
    auto db = db::open_db();
    ASSERT_TRUE(db);
    const char* now = "2025-01-01T00:00:00+00:00";
    ASSERT_TRUE(db->execute("INSERT INTO projects (id, name, houdini_version, last_used, "
                            "created_at, updated_at, organization_slug) VALUES "
                            "('personal', 'P', '20.5', ?1, ?1, ?1, NULL), "
                            "('org-owned', 'O', '20.5', ?1, ?1, ?1, 'north')",
                            now));
    ASSERT_TRUE(db->execute("INSERT INTO shared_project_cache (id, organization_slug, name, "
                            "updated_at, cached_at) VALUES ('team', 'north', 'T', ?1, ?1)",
                            now));
  }

  fakes::CommandAnswer call(std::string_view command, const json& args) {
    auto answer = fakes::call_command(command, args.dump());
    EXPECT_TRUE(answer.has_value()) << command << " is not served";
    return answer.value_or(fakes::CommandAnswer{});
  }
  json ok(std::string_view command, const json& args) {
    const auto answer = call(command, args);
    EXPECT_TRUE(answer.ok) << answer.json;
    return answer.ok ? json::parse(answer.json) : json{};
  }
  std::string refused(std::string_view command, const json& args) {
    const auto answer = call(command, args);
    EXPECT_FALSE(answer.ok) << answer.json;
    const json error = json::parse(answer.json);
    return error["code"].get<std::string>() + ": " + error["message"].get<std::string>();
  }
  fs::path folder(const std::string& name) {
    const fs::path dir = home.path() / "work" / name;
    fs::create_directories(dir);
    return dir;
  }
};

TEST_F(PackageLinks, DevOverridesNeedAFolderAndAKnownProject) {
  const std::string work = folder("tool").string();
  const std::string file = (home.path() / "file.txt").string();
  fakes::write_text(file, "x");
  EXPECT_EQ(refused("add_dev_package",
                    {{"name", "a/b"}, {"path", work + "/nope"}, {"targetId", "personal"}}),
            "validation_error: Path does not exist: " + work + "/nope");
  EXPECT_EQ(refused("add_dev_package", {{"name", "a/b"}, {"path", file}, {"targetId", "personal"}}),
            "validation_error: Path is not a directory: " + file);
  EXPECT_EQ(refused("add_dev_package", {{"name", "a/b"}, {"path", work}, {"targetId", ""}}),
            "validation_error: target_id must not be empty");
  EXPECT_EQ(refused("add_dev_package", {{"name", "a/b"}, {"path", work}, {"targetId", "ghost"}}),
            "validation_error: Unknown dev-override target: ghost");

  for (const char* target : {"personal", "org-owned", "team"}) {
    const json link =
        ok("add_dev_package", {{"name", "not a path"}, {"path", work}, {"targetId", target}});
    EXPECT_EQ(link["name"], "not a path");
    EXPECT_EQ(link["targetId"], target);
    EXPECT_EQ(link["path"], work);
    EXPECT_EQ(ok("list_dev_packages", {{"targetId", target}}), json::array({link}));
  }
  EXPECT_EQ(ok("remove_dev_package", {{"name", "not a path"}, {"targetId", "team"}}), nullptr);
  EXPECT_EQ(ok("remove_dev_package", {{"name", "never"}, {"targetId", "team"}}), nullptr);
  EXPECT_EQ(ok("list_dev_packages", {{"targetId", "team"}}), json::array());

  fakes::DesktopTools tools(home.path() / "tools");
  EXPECT_EQ(ok("open_dev_package_dir", {{"name", "not a path"}}), nullptr);
  ASSERT_TRUE(tools.wait_for_calls(1));
  EXPECT_EQ(tools.calls()[0], (std::vector<std::string>{"xdg-open", work}));
}

TEST_F(PackageLinks, LocalPackagesGetAnIdentityAndBelongToPersonalProjects) {
  const fs::path cool = folder("My Cool_Package!");
  EXPECT_EQ(refused("add_local_package", {{"path", cool.string()}, {"targetId", "team"}}),
            "validation_error: Local packages are only supported on personal projects");
  EXPECT_EQ(refused("add_local_package", {{"path", cool.string()}, {"targetId", "org-owned"}}),
            "validation_error: Local packages are only supported on personal projects");
  EXPECT_FALSE(fs::exists(cool / "zel.toml")) << "nothing written for a refused target";

  const json first = ok("add_local_package", {{"path", cool.string()}, {"targetId", "personal"}});
  EXPECT_EQ(first["name"], "local/my-cool-package");
  EXPECT_EQ(fakes::read_file(cool / "zel.toml"),
            "[package]\npath = \"local/my-cool-package\"\nname = \"My Cool_Package!\"\n"
            "version = \"0.1.0\"\n");
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const json again = ok("add_local_package", {{"path", cool.string()}, {"targetId", "personal"}});
  EXPECT_GT(again["createdAt"].get<std::string>(), first["createdAt"].get<std::string>());
  EXPECT_EQ(ok("list_local_packages", {{"targetId", "personal"}}), json::array({again}));

  // Another folder claiming the same identity is refused; its own manifest stays.
  const fs::path twin = fakes::write_package(folder("twin"), "local/my-cool-package", "2.0.0");
  const std::string twin_manifest = fakes::read_file(twin / "zel.toml");
  EXPECT_EQ(refused("add_local_package", {{"path", twin.string()}, {"targetId", "personal"}}),
            "validation_error: A different folder is already linked as 'local/my-cool-package' "
            "on this project (" +
                cool.string() + "). Remove it first or rename the package.");
  EXPECT_EQ(fakes::read_file(twin / "zel.toml"), twin_manifest);

  const fs::path broken = folder("broken");
  fakes::write_text(broken / "zel.toml", "[package\n");
  EXPECT_TRUE(refused("add_local_package", {{"path", broken.string()}, {"targetId", "personal"}})
                  .starts_with("package_error: Failed to parse zel.toml: "));

  EXPECT_EQ(
      ok("remove_local_package", {{"name", "local/my-cool-package"}, {"targetId", "personal"}}),
      nullptr);
  EXPECT_EQ(ok("list_local_packages", {{"targetId", "personal"}}), json::array());
  EXPECT_TRUE(
      refused("list_local_packages", {{"targetId", "ghost"}}).starts_with("database_error: "));
}

TEST(LocalPackageManifest, SlugsDisplayNamesAndTheFileStayWellFormed) {
  struct Case {
    std::string folder;
    std::string path;
    std::string name;
  };
  const Case cases[] = {
      {"/w/My Cool_Package!", "local/my-cool-package", "My Cool_Package!"},
      {"/w/__", "local/package", "__"},
      {"/w/Caf\xC3\xA9 2", "local/caf-2", "Caf\xC3\xA9 2"},
      {"/w/Tools/", "local/tools", "Tools"},
      {"/", "local/package", "package"},
      {"/w/a\nb = \"x\"\n[evil]", "local/a-b-x-evil", "a\nb = \"x\"\n[evil]"},
      {"/w/back\\slash \"q\"", "local/back-slash-q", "back\\slash \"q\""},
  };
  for (const Case& c : cases) {
    const std::string base = local_package_base_name(c.folder);
    EXPECT_EQ(base, c.name) << c.folder;
    const std::string path = "local/" + local_package_slug(base);
    EXPECT_EQ(path, c.path) << c.folder;
    const std::string text = minimal_manifest_text(path, base);
    auto manifest = ::zel::package::read_manifest_text(text);
    ASSERT_TRUE(manifest) << text;
    EXPECT_EQ(manifest->package.name, c.name) << "no key can be added: " << text;
    EXPECT_EQ(manifest->package.version, "0.1.0");
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4) << text;
  }
}

} // namespace
} // namespace desktop::creator
