// Settings in the meta table: only the exact text "true" is true, absent keys read as their
// fixed defaults, and the remote-control token is made once and then kept.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <thread>

#include "desktop/commands/settings/settings.hpp"
#include "desktop/db/meta.hpp"
#include "desktop/db/recovery.hpp"
#include "fakes/capturing_log.hpp"
#include "fakes/temp_home.hpp"

namespace desktop::commands {
namespace {

struct Settings : ::testing::Test {
  fakes::TempHome home;
  const CommandContext context{};
  void SetUp() override { ASSERT_TRUE(db::init_db_with_recovery()); }

  void store(std::string_view key, std::string_view value) {
    auto db = db::open_db();
    ASSERT_TRUE(db);
    ASSERT_TRUE(db::meta_set(*db, key, value));
  }
  std::optional<std::string> stored(std::string_view key) {
    auto db = db::open_db();
    EXPECT_TRUE(db);
    auto value = db::meta_get(*db, key);
    EXPECT_TRUE(value);
    return value ? *value : std::nullopt;
  }
};

TEST_F(Settings, OnlyTheExactTextTrueIsTrue) {
  struct Case {
    std::string_view stored;
    bool expected;
  };
  for (const Case& c :
       {Case{"true", true}, Case{"True", false}, Case{"TRUE", false}, Case{"1", false},
        Case{"yes", false}, Case{"", false}, Case{"false", false}, Case{" true", false}}) {
    store(kRemoteSessionCompatKey, c.stored);
    EXPECT_EQ(*get_remote_session_compat(context), c.expected) << "'" << c.stored << "'";
    EXPECT_EQ(read_bool_setting(kRemoteSessionCompatKey, false), c.expected);
  }
}

TEST_F(Settings, AbsentKeysReadAsTheirDefaults) {
  EXPECT_TRUE(*get_remote_session_compat(context));
  EXPECT_FALSE(*get_claude_plugins_discovery(context));
  EXPECT_TRUE(*get_claude_mcp_plugin(context));
  EXPECT_TRUE(read_bool_setting(kRemoteApiEnabledKey, kRemoteApiEnabledDefault));
  EXPECT_FALSE(stored(kRemoteSessionCompatKey)) << "reading creates nothing";
}

TEST_F(Settings, SettersStoreTheTextAndLogTheChange) {
  fakes::CapturingLog log;
  ASSERT_TRUE(set_claude_plugins_discovery(context, true));
  EXPECT_EQ(stored(kClaudePluginsDiscoveryKey), "true");
  EXPECT_TRUE(*get_claude_plugins_discovery(context));
  ASSERT_TRUE(set_claude_plugins_discovery(context, false));
  EXPECT_EQ(stored(kClaudePluginsDiscoveryKey), "false");
  EXPECT_FALSE(*get_claude_plugins_discovery(context));
  ASSERT_TRUE(set_remote_session_compat(context, false));
  EXPECT_FALSE(*get_remote_session_compat(context));

  const auto records = log.records();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].message, "Claude Code plugin discovery set to true");
  EXPECT_EQ(records[2].message, "Remote session compatibility set to false");
  EXPECT_EQ(records[2].target, "brackenfold_desktop_lib::commands::settings");
}

TEST_F(Settings, AnUnreadableDatabaseGivesTheDefaultWithAWarningEachTime) {
  // The database file's place taken by a folder: it cannot be opened.
  std::filesystem::remove(*db::db_path());
  std::filesystem::create_directories(*db::db_path());
  fakes::CapturingLog log;
  EXPECT_TRUE(*get_remote_session_compat(context));
  EXPECT_TRUE(*get_remote_session_compat(context));
  EXPECT_FALSE(*get_claude_plugins_discovery(context));
  const auto records = log.records();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].level, base::log::Level::Warn);
  EXPECT_TRUE(
      records[0].message.starts_with("Could not open DB to read setting 'remote_session_compat': "))
      << records[0].message;
  EXPECT_FALSE(set_remote_session_compat(context, true));
}

TEST_F(Settings, HoudiniSearchPathsAreCleanedOnWriteAndReadAsStored) {
  EXPECT_TRUE(get_houdini_search_paths(context)->empty());
  auto written = set_houdini_search_paths(
      context, {"  /opt/hfs20.5 ", "", "   ", "/opt/hfs20.5", "/srv/houdini", "\t/opt/hfs20.5"});
  ASSERT_TRUE(written);
  const std::vector<std::string> expected{"/opt/hfs20.5", "/srv/houdini"};
  EXPECT_EQ(*written, expected);
  EXPECT_EQ(stored(kHoudiniSearchPathsKey), R"(["/opt/hfs20.5","/srv/houdini"])");
  EXPECT_EQ(*get_houdini_search_paths(context), expected);

  // Stored as written: no trimming on the way out.
  store(kHoudiniSearchPathsKey, R"([" a ", "b"]  )");
  EXPECT_EQ(*get_houdini_search_paths(context), (std::vector<std::string>{" a ", "b"}));
}

TEST_F(Settings, MalformedSearchPathsGiveAnEmptyListAndAWarning) {
  struct Case {
    std::string_view stored;
    bool warned;
  };
  for (const Case& c : {Case{"[]", false}, Case{"not json", true}, Case{"[1, 2]", true},
                        Case{R"(["a"] x)", true}, Case{R"({"a": 1})", true}}) {
    store(kHoudiniSearchPathsKey, c.stored);
    fakes::CapturingLog log;
    EXPECT_TRUE(get_houdini_search_paths(context)->empty()) << c.stored;
    const auto records = log.records();
    ASSERT_EQ(records.size(), c.warned ? 1u : 0u) << c.stored;
    if (c.warned) {
      EXPECT_TRUE(records[0].message.starts_with("Ignoring malformed houdini_search_paths: "))
          << records[0].message;
    }
  }
}

TEST_F(Settings, TheTokenIsTwoRandomUuidsAndIsMadeOnce) {
  const std::regex form("[0-9a-f]{12}4[0-9a-f]{3}[89ab][0-9a-f]{15}"
                        "[0-9a-f]{12}4[0-9a-f]{3}[89ab][0-9a-f]{15}");
  fakes::CapturingLog log;
  auto first = get_or_create_remote_api_token();
  ASSERT_TRUE(first);
  EXPECT_TRUE(std::regex_match(*first, form)) << *first;
  EXPECT_EQ(stored(kRemoteApiTokenKey), *first);
  auto second = get_or_create_remote_api_token();
  ASSERT_TRUE(second);
  EXPECT_EQ(*second, *first);
  const auto records = log.records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].message, "Generated initial remote API token");

  // An empty stored token is replaced, and the replacement stored.
  store(kRemoteApiTokenKey, "");
  auto third = get_or_create_remote_api_token();
  ASSERT_TRUE(third);
  EXPECT_TRUE(std::regex_match(*third, form));
  EXPECT_NE(*third, *first);
  EXPECT_EQ(stored(kRemoteApiTokenKey), *third);
}

TEST_F(Settings, FirstCallersAtOnceAllGetTheStoredToken) {
  constexpr int kCallers = 8;
  std::vector<std::string> tokens(kCallers);
  std::vector<std::thread> threads;
  for (int i = 0; i < kCallers; ++i) {
    threads.emplace_back([&tokens, i] {
      auto token = get_or_create_remote_api_token();
      if (token)
        tokens[i] = *token;
    });
  }
  for (auto& thread : threads)
    thread.join();
  EXPECT_EQ(std::set<std::string>(tokens.begin(), tokens.end()).size(), 1u);
  EXPECT_EQ(stored(kRemoteApiTokenKey), tokens[0]);
}

} // namespace
} // namespace desktop::commands
