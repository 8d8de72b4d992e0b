// Per-session staging of a dev launch's packages.
#include "desktop/session/packages.hpp"
#include "fakes/capturing_log.hpp"
#include "fakes/temp_home.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace desktop::session {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_file(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

class Staging : public ::testing::Test {
protected:
  fakes::TempHome home_;
  fs::path packages_ = home_.path() / "project/.zel/packages";
  fs::path root_ = home_.path() / ".brackenfold/session-staging";
  fs::path workspace_ = home_.path() / "work/tool";
  // The store's dev link: `_dev/tool@1.0` leads to the workspace.
  fs::path dev_link_ = home_.path() / "store/_dev/tool@1.0";

  void SetUp() override {
    write_file(workspace_ / "python/tool.py", "print('tool')\n");
    write_file(workspace_ / "otls-src/Tool/contents", "asset");
    write_file(workspace_ / ".git/HEAD", "ref");
    write_file(workspace_ / "node_modules/x/index.js", "x");
    write_file(workspace_ / "build/out.o", "o");
    write_file(workspace_ / "Build/kept.txt", "kept");
    write_file(workspace_ / "lib/build/left.txt", "left out too");
    write_file(workspace_ / ".DS_Store", "mac");
    write_file(workspace_ / ".bf_install_state.json", "{}");
    fs::create_directories(workspace_ / "empty");
    fs::create_directory_symlink(home_.path() / "work", workspace_ / "linked");
    fs::create_directories(dev_link_.parent_path());
    fs::create_directory_symlink(workspace_, dev_link_);
  }

  void dev_manifest(const std::string& stem) {
    const Json manifest{
        {"hpath", {"$HOME/other", dev_link_.string()}},
        {"env", {{{"TOOL_ROOT", dev_link_.string() + "/python"}}, {{"REAL", workspace_.string()}}}},
        {"enable", true}};
    write_file(packages_ / (stem + ".json"), manifest.dump());
  }
};

TEST_F(Staging, CopiesTheDevPackageAndPointsItsFileAtTheCopy) {
  dev_manifest("me.tool");
  write_file(packages_ / "me.plain.json", "{\"hpath\": [\"/store/plain@2\"],  \"x\":1}");
  write_file(packages_ / "broken.json", "{not json");
  write_file(packages_ / "notes.txt", "not a package file");

  DevWorkspaceMap workspaces{{"tool@1.0", workspace_}};
  auto staged = stage_session_packages("s-1", packages_, root_, workspaces);
  ASSERT_TRUE(staged.has_value()) << staged.error().message;
  ASSERT_TRUE(staged->has_value());
  const fs::path session = root_ / "s-1";
  EXPECT_EQ((*staged)->packages_dir, session / "packages");
  ASSERT_EQ((*staged)->staged_packages.size(), 1u);
  const auto& package = (*staged)->staged_packages[0];
  EXPECT_EQ(package.name, "me.tool");
  EXPECT_EQ(package.source, workspace_);
  EXPECT_EQ(package.staged, session / "content/me.tool");

  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(session / "packages"))
    files.push_back(entry.path().filename().string());
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"broken.json", "me.plain.json", "me.tool.json"}));
  EXPECT_EQ(read_file(session / "packages/me.plain.json"), read_file(packages_ / "me.plain.json"));
  EXPECT_EQ(read_file(session / "packages/broken.json"), "{not json");

  const std::string staged_text = read_file(session / "packages/me.tool.json");
  const Json rewritten = Json::parse(staged_text);
  const std::string copy = (session / "content/me.tool").string();
  EXPECT_EQ(rewritten["hpath"], Json({"$HOME/other", copy}));
  EXPECT_EQ(rewritten["env"][0]["TOOL_ROOT"], copy + "/python");
  EXPECT_EQ(rewritten["env"][1]["REAL"], copy) << "the resolved form is rewritten too";
  EXPECT_EQ(staged_text, rewritten.dump(2)) << "pretty, keys sorted";

  const fs::path content = session / "content/me.tool";
  EXPECT_EQ(read_file(content / "python/tool.py"), "print('tool')\n");
  EXPECT_TRUE(fs::exists(content / "otls-src/Tool/contents"));
  EXPECT_TRUE(fs::exists(content / "Build/kept.txt")) << "names compare case-sensitively";
  EXPECT_FALSE(fs::exists(content / "lib/build")) << "skipped at every depth of the copy";
  EXPECT_TRUE(fs::is_directory(content / "empty"));
  for (const char* left_out :
       {".git", "node_modules", "build", ".DS_Store", ".bf_install_state.json", "linked"})
    EXPECT_FALSE(fs::exists(fs::symlink_status(content / left_out))) << left_out;
}

TEST_F(Staging, NothingDevLinkedMeansNoFolder) {
  const auto stage = [&] { return stage_session_packages("s-2", packages_, root_, {}); };
  auto missing = stage();
  ASSERT_TRUE(missing.has_value());
  EXPECT_FALSE(missing->has_value());
  for (const std::string& text :
       {std::string(R"({"hpath":"/x/_dev/tool@1"})"), std::string(R"({"hpath":["/x/_devx/a"]})"),
        std::string(R"({"hpath":["/x/_DEV/a"]})"), std::string(R"({"hpath":[5]})"),
        std::string("[1,2]")}) {
    write_file(packages_ / "a.json", text);
    auto staged = stage();
    ASSERT_TRUE(staged.has_value()) << text;
    EXPECT_FALSE(staged->has_value()) << text;
  }
  EXPECT_FALSE(fs::exists(root_ / "s-2"));
}

TEST_F(Staging, DevPathsAreFoundByTheirComponentAndSourcesByTheMap) {
  EXPECT_EQ(find_dev_hpath(Json::parse(R"({"hpath":["a","C:\\store\\_dev"]})")), "C:\\store\\_dev");
  EXPECT_EQ(find_dev_hpath(Json::parse(R"({"hpath":["/s/_dev/x","/t/_dev/y"]})")), "/s/_dev/x");
  EXPECT_FALSE(find_dev_hpath(Json::parse(R"({"hpath":["/s/_development/x"]})")));

  // A last component "_dev": the source is the resolved path itself.
  fs::create_directories(home_.path() / "store2");
  fs::create_directory_symlink(workspace_, home_.path() / "store2/_dev");
  write_file(packages_ / "me.tail.json",
             Json{{"hpath", {(home_.path() / "store2/_dev").string()}}}.dump());
  auto staged = stage_session_packages("s-3", packages_, root_, {{"tool@1.0", "/elsewhere"}});
  ASSERT_TRUE(staged.has_value() && staged->has_value());
  EXPECT_EQ((*staged)->staged_packages[0].source, fs::canonical(workspace_));
}

TEST_F(Staging, StagingAgainReplacesTheFolderAndAMissingSourceFails) {
  dev_manifest("me.tool");
  ASSERT_TRUE(stage_session_packages("s-4", packages_, root_, {}));
  write_file(root_ / "s-4/content/me.tool/leftover", "old");
  ASSERT_TRUE(stage_session_packages("s-4", packages_, root_, {}));
  EXPECT_FALSE(fs::exists(root_ / "s-4/content/me.tool/leftover"));

  fs::remove(dev_link_);
  auto failed = stage_session_packages("s-5", packages_, root_, {});
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().code, ErrorCode::FilesystemError);
  EXPECT_EQ(failed.error().message.rfind(
                "Cannot resolve dev-package source " + dev_link_.string() + ": ", 0),
            0u)
      << failed.error().message;
}

TEST(RewriteJsonStrings, ReplacesInValuesOnlyFirstPatternThenSecond) {
  Json value = Json::parse(R"({"/a/b":"/a/b/c","n":1,"list":["x/a/b","/real/c",null,true]})");
  rewrite_json_strings(value, "/a/b", "/real", "/s");
  EXPECT_EQ(value, Json::parse(R"({"/a/b":"/s/c","n":1,"list":["x/s","/s/c",null,true]})"));
  Json empty = "abc";
  rewrite_json_strings(empty, "", "", "z");
  EXPECT_EQ(empty, "abc");
}

} // namespace
} // namespace desktop::session
