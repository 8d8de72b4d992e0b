// A project's Claude Code marketplace: the plugin folders gathered from BF_CLAUDE_PLUGINS, the
// folder rebuilt with unique plugin names, and its entry in Claude Code's registry.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "base/time/rfc3339.hpp"
#include "desktop/claude/claude_registry.hpp"
#include "desktop/claude/project_marketplace_writer.hpp"
#include "desktop/prepare/plugin_sources.hpp"
#include "fakes/capturing_log.hpp"
#include "fakes/files.hpp"
#include "fakes/temp_home.hpp"

namespace desktop::claude {
namespace {

namespace fs = std::filesystem;

class PinnedClock final : public base::time::Clock {
public:
  base::time::TimePoint now() const override {
    return *base::time::parse_rfc3339("2026-01-02T03:04:05.678Z");
  }
};

struct ProjectMarketplace : ::testing::Test {
  ProjectMarketplace() { base::time::set_clock_for_testing(&clock); }
  ~ProjectMarketplace() override { base::time::set_clock_for_testing(nullptr); }

  fs::path plugin(const std::string& relative) {
    const fs::path folder = home.path() / relative;
    fs::create_directories(folder / ".claude-plugin");
    std::ofstream(folder / ".claude-plugin" / "plugin.json") << "{}";
    return fs::canonical(folder);
  }

  PinnedClock clock;
  fakes::TempHome home;
};

TEST_F(ProjectMarketplace, GathersEachUsableFolderOnceForTheFirstPackage) {
  const fs::path tools = plugin("a/tools");
  const fs::path lint = plugin("b/lint");
  fs::create_directory_symlink(tools, home.path() / "link");
  const std::string list = tools.string() + ":relative/x:" + (home.path() / "gone").string() +
                           "::" + (home.path() / "link").string() + ":" + lint.string();
  // The views below point into these.
  const std::string tools_text = tools.string();
  const std::string lint_text = lint.string();
  const std::vector<prepare::PackageEnvVarView> vars{{"BF_CLAUDE_PLUGINS", list, false, "p1"},
                                                     {"bf_claude_plugins", lint_text, false, "p0"},
                                                     {"BF_CLAUDE_PLUGINS", tools_text, false, "p2"},
                                                     {"BF_CLAUDE_PLUGINS", lint_text, false, "p3"}};
  fakes::CapturingLog log;
  const std::map<std::string, fs::path> roots{
      {"p1", home.path()}, {"p2", home.path()}, {"p3", home.path()}};
  EXPECT_EQ(collect_plugin_sources(vars, roots),
            (std::vector<ClaudePluginSource>{{tools, "p1"}, {lint, "p1"}}));
  const auto records = log.records();
  ASSERT_EQ(records.size(), 2u) << records.back().message;
  EXPECT_EQ(records[0].message,
            "Ignoring non-absolute BF_CLAUDE_PLUGINS entry from package 'p1': relative/x");
  EXPECT_TRUE(records[1].message.starts_with(
      "Skipping BF_CLAUDE_PLUGINS entry from package 'p1' that cannot be canonicalized (" +
      (home.path() / "gone").string() + "): "))
      << records[1].message;
}

TEST_F(ProjectMarketplace, APackageOffersOnlyFoldersInsideItsOwnFolder) {
  const fs::path own = plugin("pkg/claude/helper");
  fs::create_directories(home.path() / ".ssh");
  const fs::path ssh = fs::canonical(home.path() / ".ssh");
  // A link inside the package that leads out of it does not bring its target in.
  fs::create_directory_symlink(ssh, home.path() / "pkg" / "claude" / "keys");
  const std::string list =
      own.string() + ":" + ssh.string() + ":" + (home.path() / "pkg" / "claude" / "keys").string();
  // The variables are views: the texts they point into must outlive them.
  const std::string own_text = own.string();
  const std::vector<prepare::PackageEnvVarView> vars{
      {"BF_CLAUDE_PLUGINS", list, false, "acme/pkg"},
      {"BF_CLAUDE_PLUGINS", own_text, false, "acme/unknown"}};
  fakes::CapturingLog log;
  EXPECT_EQ(collect_plugin_sources(vars, {{"acme/pkg", home.path() / "pkg"}}),
            (std::vector<ClaudePluginSource>{{own, "acme/pkg"}}));
  std::size_t warnings = 0;
  for (const auto& record : log.records())
    warnings += record.message.starts_with(
        "Skipping BF_CLAUDE_PLUGINS entry from package 'acme/pkg' outside its package folder: ");
  EXPECT_EQ(warnings, 2u);
}

TEST_F(ProjectMarketplace, CopyingAPluginNeverFollowsFolderLinksOrLeavesItsFolder) {
  const fs::path source = plugin("pkg/helper");
  std::ofstream(source / "inside.md") << "kept";
  std::ofstream(home.path() / "secret") << "private";
  fs::create_directory_symlink(source, source / "loop");
  fs::create_symlink(source / "inside.md", source / "alias.md");
  fs::create_symlink(home.path() / "secret", source / "secret");
  const fs::path target = home.path() / "copy";
  fakes::CapturingLog log;
  EXPECT_FALSE(copy_dir_recursive(source, target));
  EXPECT_EQ(fakes::read_file(target / "inside.md"), "kept");
  EXPECT_EQ(fakes::read_file(target / "alias.md"), "kept");
  EXPECT_FALSE(fs::exists(target / "loop"));
  EXPECT_FALSE(fs::exists(target / "secret"));
  EXPECT_TRUE(fs::exists(target / ".claude-plugin" / "plugin.json"));
}

TEST(PathListTest, WindowsQuotesGroupTheSeparatorAndAreDropped) {
  EXPECT_EQ(prepare::split_path_list(R"(C:\a;"C:\b;c";;D:\d)", platform::windows_host()),
            (std::vector<std::string>{R"(C:\a)", R"(C:\b;c)", "", R"(D:\d)"}));
  EXPECT_EQ(prepare::split_path_list(R"(/a:"/b":)", platform::linux_host()),
            (std::vector<std::string>{"/a", R"("/b")", ""}));
}

TEST_F(ProjectMarketplace, RebuildsTheFolderWithUniquePluginNames) {
  const fs::path folder = *claude_projects_dir("brackenfold-personal-shot");
  EXPECT_EQ(folder, home.path() / ".brackenfold" / "claude-projects" / "brackenfold-personal-shot");
  fs::create_directories(folder / "stale");
  const std::vector<ClaudePluginSource> sources{{plugin("one/Tools"), "acme/first"},
                                                {plugin("two/tools"), "acme/second"},
                                                {plugin("three/___"), "Acme Kit"},
                                                {plugin("four/___"), "..."}};
  auto written = write_project_marketplace(sources, folder, "brackenfold-personal-shot");
  ASSERT_TRUE(written) << written.error().message;
  EXPECT_EQ(*written, folder);
  EXPECT_FALSE(fs::exists(folder / "stale"));
  for (const char* name : {"tools", "tools-2", "acme-kit", "plugin"})
    EXPECT_TRUE(fs::exists(folder / name / ".claude-plugin" / "plugin.json")) << name;
  EXPECT_EQ(fakes::read_file(folder / ".claude-plugin" / "marketplace.json"),
            R"({
  "name": "brackenfold-personal-shot",
  "owner": {
    "name": "Brackenfold"
  },
  "plugins": [
    {
      "description": "Claude Code plugin shipped with acme/first",
      "name": "tools",
      "source": "./tools"
    },
    {
      "description": "Claude Code plugin shipped with acme/second",
      "name": "tools-2",
      "source": "./tools-2"
    },
    {
      "description": "Claude Code plugin shipped with Acme Kit",
      "name": "acme-kit",
      "source": "./acme-kit"
    },
    {
      "description": "Claude Code plugin shipped with ...",
      "name": "plugin",
      "source": "./plugin"
    }
  ]
})");

  auto emptied = write_project_marketplace({}, folder, "brackenfold-personal-shot");
  ASSERT_TRUE(emptied);
  EXPECT_FALSE(emptied->has_value());
  EXPECT_FALSE(fs::exists(folder));
}

TEST_F(ProjectMarketplace, RegistersOnceAndKeepsOtherMembers) {
  const fs::path file = home.path() / ".claude" / "plugins" / "known_marketplaces.json";
  const fs::path folder = plugin("market");
  ASSERT_TRUE(register_claude_marketplace("m", folder));
  const std::string location = folder.string();
  EXPECT_EQ(fakes::read_file(file), "{\n  \"m\": {\n    \"installLocation\": \"" + location +
                                        "\",\n    \"lastUpdated\": \"2026-01-02T03:04:05.678Z\",\n"
                                        "    \"source\": {\n      \"path\": \"" +
                                        location +
                                        "\",\n      \"source\": \"directory\"\n    }\n  }\n}");

  // The same folder again writes nothing; a moved one keeps the entry's other members.
  std::ofstream(file) << R"({"m": {"installLocation": ")" << location
                      << R"(", "lastUpdated": "old", "extra": 1,)"
                      << R"( "source": {"path": ")" << location
                      << R"(", "source": "directory"}}, "other": [1]})";
  const std::string before = fakes::read_file(file);
  ASSERT_TRUE(register_claude_marketplace("m", folder));
  EXPECT_EQ(fakes::read_file(file), before);
  ASSERT_TRUE(register_claude_marketplace("m", plugin("moved")));
  const auto stored = nlohmann::json::parse(fakes::read_file(file));
  EXPECT_EQ(stored["m"]["extra"], 1);
  EXPECT_EQ(stored["m"]["lastUpdated"], "2026-01-02T03:04:05.678Z");
  EXPECT_EQ(stored["other"], nlohmann::json::array({1}));

  std::ofstream(file) << R"({"m": null})";
  auto refused = register_claude_marketplace("m", folder);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "known_marketplaces.json entry 'm' is not an object");
  std::ofstream(file) << "[]";
  EXPECT_EQ(register_claude_marketplace("m", folder).error().message,
            "known_marketplaces.json is not a JSON object");
}

} // namespace
} // namespace desktop::claude
