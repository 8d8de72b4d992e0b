#include "fakes/git_index.hpp"
#include "fakes/test_dirs.hpp"
#include "platform/host.hpp"
#include "zel/core/registry/git_index_registry.hpp"
#include "zel/core/registry/registry_set.hpp"

#include <gtest/gtest.h>

#include <filesystem>

using namespace zel::core;
namespace fs = std::filesystem;

namespace {

const std::string kHost(platform::host().package_platform_key);

std::string line(const std::string& name, const std::string& version,
                 const std::string& extra = "") {
  return R"({"name":")" + name + R"(","vers":")" + version +
         R"(","dl":"https://dl.example/x.zip")" + (extra.empty() ? "" : "," + extra) + "}";
}

// A folder of the running test's own, emptied.
fs::path test_folder() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  auto dir = fakes::test_dir_root(BF_TEST_BINARY_DIR) / "git" / info->name();
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

class GitIndexTest : public ::testing::Test {
protected:
  GitIndexTest() : folder_(test_folder()), index_(folder_ / "remote"), runs_(folder_ / "log") {}

  GitIndexRegistry registry(const std::string& name = "idx") const {
    return GitIndexRegistry(name, index_.url(), folder_ / "cache" / name);
  }

  fs::path folder_;
  fakes::GitIndex index_;
  fakes::GitRunLog runs_;
};

} // namespace

TEST_F(GitIndexTest, ClonesOnFirstUseAnswersFromTheCloneAndPullsOnRefresh) {
  index_.write("acme/tool.json", line("acme/tool", "1.0.0") + "\n");
  index_.publish("tool 1.0.0");
  const GitIndexRegistry idx = registry();
  EXPECT_FALSE(registry_index_present(idx));

  const auto first = idx.get_versions("Acme/Tool");
  ASSERT_TRUE(first) << first.error().message();
  ASSERT_EQ(first->size(), 1u);
  EXPECT_TRUE(registry_index_present(idx));
  ASSERT_EQ(runs_.runs().size(), 1u);
  EXPECT_EQ(runs_.runs()[0], "clone --depth=1 -q -- " + index_.url() + " " + idx.path().string());

  EXPECT_TRUE(idx.get_versions("acme/tool"));
  EXPECT_TRUE(idx.get_version("acme/tool", "1.0.0"));
  EXPECT_TRUE(idx.search(""));
  EXPECT_EQ(runs_.runs().size(), 1u) << "a present index runs no git";

  index_.write("acme/tool.json", line("acme/tool", "1.0.0") + "\n" + line("acme/tool", "1.1.0"));
  index_.publish("tool 1.1.0");
  EXPECT_EQ(idx.get_versions("acme/tool")->size(), 1u) << "not pulled before a refresh";
  ASSERT_TRUE(idx.refresh());
  EXPECT_EQ(runs_.runs().back(), "pull --ff-only -q");
  EXPECT_EQ(idx.get_versions("acme/tool")->size(), 2u);
}

TEST_F(GitIndexTest, ReadsIndexFilesLineByLine) {
  index_.write("acme/tool.json", "\n   \r\n" + line("acme/tool", "1.0.0") + "\r\n\n" +
                                     line("acme/tool", "2.0.0", R"("yanked":true)") + "  \n");
  index_.write("acme/broken.json", "\n\n" + line("acme/broken", "1") + "\n\n{\"name\":1}\n");
  index_.write("acme/bom.json", "\xEF\xBB\xBF" + line("acme/bom", "1"));
  index_.write("acme/empty.json", "\n  \n");
  index_.write("a/b/c.json", line("a/b/c", "1"));
  index_.publish("files");
  const GitIndexRegistry idx = registry();

  const auto tool = idx.get_versions("acme/tool");
  ASSERT_TRUE(tool) << tool.error().message();
  ASSERT_EQ(tool->size(), 2u);
  EXPECT_TRUE((*tool)[1].yanked);
  const auto yanked = idx.get_version("acme/tool", "2.0.0");
  ASSERT_TRUE(yanked);
  EXPECT_TRUE(yanked->yanked) << "a yanked entry can be chosen";

  const fs::path broken = idx.path() / "acme" / "broken.json";
  EXPECT_EQ(idx.get_versions("acme/broken").error().message(),
            "Failed to parse registry data: Failed to parse line 5 of " + broken.string() +
                ": invalid type: integer `1`, expected a string at line 1 column 9");
  const auto bom = idx.get_versions("acme/bom");
  ASSERT_FALSE(bom);
  EXPECT_NE(bom.error().message().find("Failed to parse line 1 of"), std::string::npos)
      << "a byte-order mark is not white space";

  EXPECT_TRUE(idx.get_versions("acme/empty")->empty());
  EXPECT_TRUE(idx.get_version("acme/empty", "1").error().is<RegistryError::VersionNotFound>());
  EXPECT_EQ(idx.get_versions("a/b/c")->at(0).name, "a/b/c");
  EXPECT_EQ(idx.get_versions("Acme/Missing").error().message(),
            "Package 'Acme/Missing' not found in registry");
  for (const char* name : {"plain", "acme/../acme/tool", "acme//tool", "../x/y", "acme/a\\b"}) {
    EXPECT_EQ(idx.get_versions(name).error().message(),
              "Failed to parse registry data: Package name '" + std::string(name) +
                  "' is not a scoped path (expected 'creator/slug')")
        << name;
  }
}

TEST_F(GitIndexTest, ChoosesTheHostBuildOfTheExactVersion) {
  index_.write("acme/tool.json", line("acme/tool", "1.0.0", R"("platform":"universal")") + "\n" +
                                     line("acme/tool", "1.0.0", R"("platform":")" + kHost + "\"") +
                                     "\n" + line("acme/tool", "2.0.0") + "\n" +
                                     line("acme/tool", "3.0.0", R"("platform":"plan9-mips")"));
  index_.publish("builds");
  const GitIndexRegistry idx = registry();
  EXPECT_EQ(build_platform_string(*idx.get_version("acme/tool", "1.0.0")->platform), kHost);
  EXPECT_FALSE(idx.get_version("acme/tool", "2.0.0")->platform) << "no platform is universal";
  EXPECT_TRUE(idx.get_version("acme/tool", "1.0").error().is<RegistryError::VersionNotFound>());
  EXPECT_EQ(idx.get_version("acme/tool", "3.0.0").error().message(),
            "Version '3.0.0' of package 'acme/tool' has no build compatible with host platform '" +
                kHost + "'");
}

TEST_F(GitIndexTest, SearchReadsEveryPackageFileButConfigJson) {
  index_.write("acme/tool.json", line("acme/tool", "1.9.0") + "\n" + line("acme/tool", "1.10.0"));
  index_.write("acme/paint.json",
               line("acme/paint", "1.0.0", R"("description":"Brushes for the VIEWPORT")"));
  index_.write("zeta/quiet.json", line("zeta/quiet", "0.1.0"));
  index_.write("zeta/none.json", "\n");
  index_.write("nested/config.json", "not json at all");
  index_.write("notes.txt", "not json either");
  index_.publish("search");
  const GitIndexRegistry idx = registry();

  const auto all = idx.search("");
  ASSERT_TRUE(all) << all.error().message();
  EXPECT_EQ(all->total, 3u);
  ASSERT_EQ(all->packages.size(), 3u);
  const auto tool = std::find_if(all->packages.begin(), all->packages.end(),
                                 [](const auto& entry) { return entry.name == "acme/tool"; });
  ASSERT_NE(tool, all->packages.end());
  EXPECT_EQ(tool->vers, "1.9.0") << "the greatest text, byte by byte";

  const auto by_description = idx.search("Viewport");
  ASSERT_TRUE(by_description);
  ASSERT_EQ(by_description->packages.size(), 1u);
  EXPECT_EQ(by_description->packages[0].name, "acme/paint");
  EXPECT_EQ(idx.search("ACME/T")->packages.size(), 1u);
  EXPECT_EQ(idx.search("brushes-nowhere")->total, 0u);

  index_.write("zeta/bad.json", line("zeta/bad", "1") + "\n[1,2]");
  index_.publish("bad");
  ASSERT_TRUE(idx.refresh());
  const auto failed = idx.search("");
  ASSERT_FALSE(failed);
  EXPECT_NE(failed.error().message().find("Failed to parse line 2 of " +
                                          (idx.path() / "zeta" / "bad.json").string()),
            std::string::npos)
      << failed.error().message();
}

TEST_F(GitIndexTest, NeverReadsThroughALinkOutOfTheClone) {
  index_.write("acme/tool.json", line("acme/tool", "1.0.0"));
  index_.publish("tool");
  const GitIndexRegistry idx = registry();
  ASSERT_TRUE(idx.refresh());
  std::ofstream(folder_ / "secret.json") << line("secret/key", "1");
  fs::create_directory_symlink(folder_, idx.path() / "outside");
  fs::create_symlink(folder_ / "secret.json", idx.path() / "acme" / "secret.json");

  const auto found = idx.search("");
  ASSERT_TRUE(found) << found.error().message();
  ASSERT_EQ(found->packages.size(), 1u);
  EXPECT_EQ(found->packages[0].name, "acme/tool");
  EXPECT_TRUE(idx.get_versions("acme/secret").error().is<RegistryError::Io>());
  EXPECT_TRUE(idx.get_versions("outside/secret").error().is<RegistryError::Io>());
}

TEST_F(GitIndexTest, ReportsGitFailuresWithGitsOwnWords) {
  const GitIndexRegistry missing("gone", "file://" + (folder_ / "nothing.git").string(),
                                 folder_ / "cache" / "gone");
  const auto clone = missing.get_versions("no-slash");
  ASSERT_FALSE(clone) << "the clone runs before the name is looked at";
  EXPECT_TRUE(clone.error().message().starts_with("Git operation failed: Git clone failed: "))
      << clone.error().message();
  EXPECT_NE(clone.error().message().find("nothing.git"), std::string::npos);
  // An index never cloned has nothing to answer from: the registry could not be asked.
  EXPECT_TRUE(clone.error().unreachable());
  EXPECT_EQ(clone.error().unreachable_registry(), "gone");

  const GitIndexRegistry idx = registry();
  ASSERT_TRUE(idx.refresh());
  fs::remove_all(folder_ / "remote" / "index.git");
  const auto pull = idx.refresh();
  ASSERT_FALSE(pull);
  EXPECT_TRUE(
      pull.error().message().starts_with("Git operation failed: Git pull failed for 'idx': "))
      << pull.error().message();
  EXPECT_FALSE(pull.error().unreachable()) << "a clone is there to answer from";

  std::ofstream(folder_ / "a-file") << "x";
  const GitIndexRegistry blocked("b", index_.url(), folder_ / "a-file" / "b");
  const auto parent = blocked.refresh();
  ASSERT_FALSE(parent);
  EXPECT_EQ(parent.error().message(),
            "failed to create registry cache parent " + (folder_ / "a-file").string());
}

TEST(GitIndexSources, RefusesUnsafeUrlsAndNamesWhenTheSetIsBuilt) {
  using zel::config::RegistrySourceConfig;
  using zel::config::RegistryType;
  const std::pair<std::string, std::string> refused_urls[] = {
      {"--upload-pack=touch /tmp/pwned", "it begins with '-'"},
      {"-u x", "it begins with '-'"},
      {"ext::sh -c touch% /tmp/pwned", "use an https"},
      {"ftp://example.com/index.git", "use an https"},
      {"/local/path/index.git", "use an https"},
      {"host:index.git", "use an https"},
      {"", "use an https"},
  };
  for (const auto& [url, reason] : refused_urls) {
    const std::vector<RegistrySourceConfig> sources = {{"idx", url, RegistryType::Git}};
    const auto set = build_registry_client(sources, "/cache", std::nullopt);
    ASSERT_FALSE(set) << url;
    EXPECT_EQ(set.error().message(),
              "Failed to parse registry data: Registry 'idx' could not be constructed: Failed to "
              "parse registry data: the git registry URL '" +
                  url + "' is refused: " +
                  (reason == "use an https" ? "use an https, http, ssh, git or file URL, or the "
                                              "form user@host:path"
                                            : reason))
        << url;
  }
  for (const char* url : {"https://example.com/i.git", "HTTP://example.com/i", "ssh://git@h/i",
                          "git://h/i", "file:///srv/i.git", "git@github.com:studio/index.git"}) {
    const std::vector<RegistrySourceConfig> sources = {{"idx", url, RegistryType::Git}};
    EXPECT_TRUE(build_registry_client(sources, "/cache", std::nullopt)) << url;
  }
  for (const std::string& name :
       std::vector<std::string>{"", ".", "..", "a/b", "..\\x", std::string("a\0b", 3)}) {
    const std::vector<RegistrySourceConfig> sources = {
        {name, "https://example.com/i.git", RegistryType::Git}};
    const auto set = build_registry_client(sources, "/cache", std::nullopt);
    ASSERT_FALSE(set) << name;
    EXPECT_NE(set.error().message().find("cannot name its cache folder"), std::string::npos)
        << set.error().message();
  }
}
