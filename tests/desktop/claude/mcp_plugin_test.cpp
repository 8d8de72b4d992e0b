// The desktop's own Claude Code plugin: installed with its exact files when Claude Code is
// present, the same on a second install, registered and enabled in Claude Code's files without
// touching their other members, and removed completely when the switch goes off.
#include "desktop/claude/mcp_plugin.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>

#include <nlohmann/json.hpp>

#include "desktop/claude/skills/plugin_skills.hpp"
#include "desktop/commands/settings/settings.hpp"
#include "desktop/db/meta.hpp"
#include "desktop/db/recovery.hpp"
#include "desktop/settings/remote_api_token_file.hpp"
#include "desktop/settings/settings_store.hpp"
#include "fakes/capturing_log.hpp"
#include "fakes/files.hpp"
#include "fakes/scoped_env.hpp"
#include "fakes/temp_home.hpp"

namespace desktop::claude {
namespace {

namespace fs = std::filesystem;

struct McpPlugin : ::testing::Test {
  fakes::TempHome home;
  fakes::ScopedEnv path{"PATH", "/nonexistent"};
  fs::path app_home = home.path() / ".brackenfold";
  fs::path bin = home.path() / "bin";
  fs::path settings = home.path() / ".claude" / "settings.json";
  fs::path registry = home.path() / ".claude" / "plugins" / "known_marketplaces.json";

  void SetUp() override {
    ASSERT_TRUE(db::init_db_with_recovery());
    fs::create_directories(home.path() / ".claude");
    fs::create_directories(bin);
    std::ofstream(bin / "brackenfold-desktop-mcp") << "#!/bin/sh\n";
  }

  // Every file under `root` with its content.
  static std::map<std::string, std::string> snapshot(const fs::path& root) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
      if (entry.is_regular_file())
        files[fs::relative(entry.path(), root).string()] = fakes::read_file(entry.path());
    }
    return files;
  }
  static void write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
  }
};

TEST_F(McpPlugin, InstallsTheMarketplaceThePluginAndItsSkills) {
  write(settings, R"({"theme":"dark","enabledPlugins":{"other@x":false}})");
  sync_claude_mcp_plugin(bin);

  const fs::path root = app_home / "claude-desktop";
  const fs::path plugin = root / "brackenfold-desktop";
  EXPECT_EQ(fakes::read_file(root / ".claude-plugin/marketplace.json"), R"({
  "name": "brackenfold-desktop",
  "owner": {
    "name": "Brackenfold"
  },
  "plugins": [
    {
      "description": "Control the running Brackenfold Desktop app from Claude Code.",
      "name": "brackenfold-desktop",
      "source": "./brackenfold-desktop"
    }
  ]
})");
  EXPECT_EQ(fakes::read_file(plugin / ".claude-plugin/plugin.json"), R"({
  "author": {
    "name": "Brackenfold"
  },
  "description": "Control the running Brackenfold Desktop app from Claude Code (projects, packages, Houdini installs, sessions) via its local Remote Control API.",
  "name": "brackenfold-desktop",
  "version": "0.49.3"
})");
  const std::string token_file = (app_home / "remote-api-token").string();
  EXPECT_EQ(fakes::read_file(plugin / ".mcp.json"),
            nlohmann::json({{"mcpServers",
                             {{"brackenfold-desktop",
                               {{"args", {"--token-file", token_file}},
                                {"command", (bin / "brackenfold-desktop-mcp").string()}}}}}})
                .dump(2));
  std::size_t skill_files = 0;
  for (const PluginSkill& skill : plugin_skills()) {
    for (const SkillFile& file : skill.files) {
      ++skill_files;
      EXPECT_EQ(
          fakes::read_file(plugin / "skills" / std::string(skill.name) / std::string(file.path)),
          file.contents);
    }
  }
  EXPECT_EQ(skill_files, 15u);
  EXPECT_TRUE(fakes::read_file(plugin / "skills/zel-manifest/SKILL.md")
                  .starts_with("---\nname: zel-manifest\n"));

  EXPECT_EQ(fakes::read_file(app_home / "remote-api-token"),
            *settings::get_or_create_remote_api_token());
  EXPECT_EQ(fs::status(app_home / "remote-api-token").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(fakes::read_file(settings), R"({
  "enabledPlugins": {
    "brackenfold-desktop@brackenfold-desktop": true,
    "other@x": false
  },
  "theme": "dark"
})");
  const auto known = nlohmann::json::parse(fakes::read_file(registry));
  EXPECT_EQ(known["brackenfold-desktop"]["installLocation"], fs::canonical(root).string());

  // A second install writes the same bytes everywhere.
  const auto first = snapshot(app_home / "claude-desktop");
  const std::string first_registry = fakes::read_file(registry);
  sync_claude_mcp_plugin(bin);
  EXPECT_EQ(snapshot(app_home / "claude-desktop"), first);
  EXPECT_EQ(fakes::read_file(registry), first_registry);
}

TEST_F(McpPlugin, TheSwitchOffRemovesEverythingTheInstallMade) {
  sync_claude_mcp_plugin(bin);
  auto other = nlohmann::json::parse(fakes::read_file(registry));
  other["kept"] = {{"source", "x"}};
  write(registry, other.dump());
  // The token file serves the command-line client too: it goes with the plugin only while the
  // remote API is off.
  auto db = db::open_db();
  ASSERT_TRUE(db::meta_set(*db, settings::kRemoteApiEnabledKey, "false"));
  ASSERT_TRUE(commands::set_claude_mcp_plugin({}, false));
  EXPECT_FALSE(fs::exists(app_home / "claude-desktop"));
  EXPECT_FALSE(fs::exists(app_home / "remote-api-token"));
  EXPECT_EQ(nlohmann::json::parse(fakes::read_file(registry)),
            nlohmann::json({{"kept", {{"source", "x"}}}}));
  EXPECT_EQ(nlohmann::json::parse(fakes::read_file(settings)),
            nlohmann::json({{"enabledPlugins", nlohmann::json::object()}}));
  fakes::CapturingLog log;
  sync_claude_mcp_plugin(bin);
  ASSERT_FALSE(log.records().empty());
  EXPECT_EQ(log.records().back().message,
            "claude-mcp: removed the brackenfold-desktop Claude Code plugin");

  ASSERT_TRUE(db::meta_set(*db, settings::kRemoteApiEnabledKey, "true"));
  ASSERT_TRUE(db::meta_set(*db, settings::kClaudeMcpPluginKey, "true"));
  sync_claude_mcp_plugin(bin);
  ASSERT_TRUE(fs::exists(app_home / "remote-api-token"));
  ASSERT_TRUE(commands::set_claude_mcp_plugin({}, false));
  EXPECT_FALSE(fs::exists(app_home / "claude-desktop"));
  EXPECT_TRUE(fs::exists(app_home / "remote-api-token"));
}

TEST_F(McpPlugin, NothingHappensWithoutClaudeCodeOrWithoutTheSidecar) {
  fs::remove_all(home.path() / ".claude");
  {
    fakes::CapturingLog log;
    sync_claude_mcp_plugin(bin);
    EXPECT_FALSE(fs::exists(app_home / "claude-desktop"));
    ASSERT_FALSE(log.records().empty());
    EXPECT_EQ(log.records().back().message, "claude-mcp: Claude Code not detected; nothing to do");
  }
  fs::create_directories(home.path() / ".claude");
  fakes::CapturingLog log;
  sync_claude_mcp_plugin(home.path() / "empty");
  EXPECT_FALSE(fs::exists(app_home / "claude-desktop"));
  EXPECT_FALSE(fs::exists(settings));
  ASSERT_FALSE(log.records().empty());
  EXPECT_EQ(log.records().back().message,
            "claude-mcp: bundled brackenfold-desktop-mcp sidecar not found next to the "
            "executable; skipping Claude Code plugin registration");
}

TEST_F(McpPlugin, ClaudeSettingsAreEditedOnlyWhereTheKeyChanges) {
  struct Case {
    std::string_view name;
    std::optional<std::string> before; // none: no file
    bool enable;
    std::string error;                // empty: succeeds
    std::optional<std::string> after; // none: the file is as before (or still absent)
  };
  const std::string key = "brackenfold-desktop@brackenfold-desktop";
  const Case cases[] = {
      {"enable, no file", std::nullopt, true, "",
       "{\n  \"enabledPlugins\": {\n    \"" + key + "\": true\n  }\n}"},
      {"disable, no file", std::nullopt, false, "", std::nullopt},
      {"blank file", "  \n", true, "",
       "{\n  \"enabledPlugins\": {\n    \"" + key + "\": true\n  }\n}"},
      {"an array", "[]", true, "~/.claude/settings.json is not a JSON object", std::nullopt},
      {"text enabledPlugins, enable", R"({"enabledPlugins":"x"})", true,
       "enabledPlugins is not a JSON object", std::nullopt},
      {"text enabledPlugins, disable", R"({"enabledPlugins":"x"})", false, "", std::nullopt},
      {"already true", R"({"enabledPlugins":{")" + key + R"(":true}})", true, "", std::nullopt},
      {"false becomes true", R"({"enabledPlugins":{")" + key + R"(":false}})", true, "",
       "{\n  \"enabledPlugins\": {\n    \"" + key + "\": true\n  }\n}"},
  };
  for (const Case& c : cases) {
    fs::remove_all(home.path() / ".claude");
    if (c.before)
      write(settings, *c.before);
    const auto result = set_claude_plugin_enabled(c.enable);
    if (c.error.empty())
      EXPECT_TRUE(result) << c.name << ": " << result.error().message;
    else
      EXPECT_EQ(result ? "" : result.error().message, c.error) << c.name;
    const auto expected = c.after ? c.after : c.before;
    if (expected)
      EXPECT_EQ(fakes::read_file(settings), *expected) << c.name;
    else
      EXPECT_FALSE(fs::exists(settings)) << c.name;
  }
}

// Claude Code's own files may hold secrets (an API key in "env") or live in the user's
// dotfiles behind a link: registering and toggling the plugin keeps both as they were.
TEST_F(McpPlugin, ClaudeCodesFilesKeepTheirModeAndTheirLinks) {
  const fs::path dotfiles = home.path() / "dotfiles" / "claude";
  const struct {
    const char* name;
    bool linked;
  } cases[] = {{"private files", false}, {"links into the dotfiles", true}};
  const mode_t old_mask = ::umask(022);
  for (const auto& c : cases) {
    fs::remove_all(home.path() / ".claude");
    fs::remove_all(dotfiles);
    // file: what Claude Code opens; real: where its bytes live.
    const std::pair<fs::path, fs::path> files[] = {
        {settings, c.linked ? dotfiles / "settings.json" : settings},
        {registry, c.linked ? dotfiles / "known_marketplaces.json" : registry},
    };
    for (const auto& [file, real] : files) {
      write(real, file == settings ? R"({"env":{"ANTHROPIC_API_KEY":"sk-secret"}})" : "{}");
      fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write);
      if (c.linked) {
        fs::create_directories(file.parent_path());
        fs::create_symlink(fs::relative(real, file.parent_path()), file);
      }
    }
    const auto expect_kept = [&](const char* step, bool enabled) {
      for (const auto& [file, real] : files) {
        EXPECT_EQ(fs::is_symlink(file), c.linked) << c.name << ", " << step << ": " << file;
        EXPECT_EQ(fs::status(real).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write)
            << c.name << ", " << step << ": " << file;
      }
      const auto written = nlohmann::json::parse(fakes::read_file(files[0].second));
      EXPECT_EQ(written["env"]["ANTHROPIC_API_KEY"], "sk-secret") << c.name << ", " << step;
      EXPECT_EQ(written["enabledPlugins"].contains("brackenfold-desktop@brackenfold-desktop"),
                enabled)
          << c.name << ", " << step;
      EXPECT_EQ(
          nlohmann::json::parse(fakes::read_file(files[1].second)).contains("brackenfold-desktop"),
          enabled)
          << c.name << ", " << step;
    };

    sync_claude_mcp_plugin(bin);
    expect_kept("registered", true);
    ASSERT_TRUE(commands::set_claude_mcp_plugin({}, false));
    expect_kept("switched off", false);
    // The command's own sync looks for the sidecar beside the test program: sync from `bin`.
    auto db = db::open_db();
    ASSERT_TRUE(db::meta_set(*db, settings::kClaudeMcpPluginKey, "true"));
    sync_claude_mcp_plugin(bin);
    expect_kept("switched on again", true);
  }
  ::umask(old_mask);
}

TEST_F(McpPlugin, ADanglingOrLoopingSettingsLinkFailsAndChangesNothing) {
  const struct {
    const char* name;
    std::vector<std::pair<fs::path, fs::path>> links; // link, what it points to
    std::string message;
  } cases[] = {
      {"dangling",
       {{settings, "../dotfiles/settings.json"}},
       "Failed to write " + settings.string() + ": No such file or directory"},
      {"a loop",
       {{settings, "hop.json"}, {settings.parent_path() / "hop.json", "settings.json"}},
       "Failed to read " + settings.string() + ": Too many levels of symbolic links"},
  };
  for (const auto& c : cases) {
    fs::remove_all(home.path() / ".claude");
    fs::create_directories(settings.parent_path());
    for (const auto& [link, to] : c.links)
      fs::create_symlink(to, link);

    const auto result = set_claude_plugin_enabled(true);
    ASSERT_FALSE(result) << c.name;
    EXPECT_EQ(result.error().message, c.message) << c.name;
    for (const auto& [link, to] : c.links)
      EXPECT_EQ(fs::read_symlink(link), to) << c.name;
    EXPECT_FALSE(fs::exists(home.path() / "dotfiles")) << c.name;
    EXPECT_EQ(fakes::names_in(settings.parent_path()).size(), c.links.size()) << c.name;
  }
}

TEST_F(McpPlugin, ARegeneratedTokenReachesTheTokenFileWhileThePluginOrTheApiWantsIt) {
  ASSERT_TRUE(settings::write_remote_api_token_file());
  const std::string before = fakes::read_file(app_home / "remote-api-token");
  ASSERT_TRUE(commands::set_claude_mcp_plugin({}, true));
  auto fresh = commands::regenerate_remote_api_token({});
  ASSERT_TRUE(fresh);
  EXPECT_EQ(fakes::read_file(app_home / "remote-api-token"), *fresh);

  // The plugin off, the API on: the command-line client still reads the file.
  auto db = db::open_db();
  ASSERT_TRUE(db::meta_set(*db, settings::kClaudeMcpPluginKey, "false"));
  fresh = commands::regenerate_remote_api_token({});
  ASSERT_TRUE(fresh);
  EXPECT_EQ(fakes::read_file(app_home / "remote-api-token"), *fresh);

  ASSERT_TRUE(db::meta_set(*db, settings::kRemoteApiEnabledKey, "false"));
  std::ofstream(app_home / "remote-api-token", std::ios::trunc) << before;
  ASSERT_TRUE(commands::regenerate_remote_api_token({}));
  EXPECT_EQ(fakes::read_file(app_home / "remote-api-token"), before);
}

} // namespace
} // namespace desktop::claude
