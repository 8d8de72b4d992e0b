// The tray menu's model: the fixed entries around the recent projects, and which projects the
// recent list shows for the signed-in account, newest first, five at most.
#include <gtest/gtest.h>

#include "desktop/db/meta.hpp"
#include "desktop/db/recovery.hpp"
#include "desktop/tray/tray_menu.hpp"
#include "fakes/capturing_log.hpp"
#include "fakes/temp_home.hpp"

namespace desktop::tray {
namespace {

using Kind = TrayMenuItem::Kind;

struct RecentProjects : ::testing::Test {
  fakes::TempHome home;
  db::Connection db;
  void SetUp() override {
    ASSERT_TRUE(db::init_db_with_recovery());
    db = std::move(*db::open_db());
  }
  void personal(std::string_view id, std::optional<std::string_view> user, std::string_view used,
                std::string_view name = "") {
    ASSERT_TRUE(db.execute("INSERT INTO projects (id, name, houdini_version, user_id, last_used, "
                           "created_at, updated_at) VALUES (?1, ?2, '20.5', ?3, ?4, ?4, ?4)",
                           id, name.empty() ? id : name, user, used));
  }
  void team(std::string_view id, std::optional<std::string_view> used) {
    ASSERT_TRUE(db.execute("INSERT INTO shared_project_cache (id, organization_slug, name, "
                           "last_used, updated_at, cached_at) VALUES (?1, 'acme', ?1, ?2, "
                           "'2024-01-01T00:00:00+00:00', '2024-01-01T00:00:00+00:00')",
                           id, used));
  }
  std::vector<std::string> ids(const std::optional<std::string>& user) {
    auto recent = query_recent_projects(db, user);
    EXPECT_TRUE(recent) << recent.error();
    std::vector<std::string> out;
    for (const auto& project : *recent)
      out.push_back(project.id);
    return out;
  }
};

TEST_F(RecentProjects, NewestFirstAndAtMostFive) {
  ASSERT_TRUE(db::meta_set(db, db::kLastUserIdKey, "u1"));
  for (int i = 1; i <= 5; ++i)
    personal("p" + std::to_string(i), "u1", "2024-01-0" + std::to_string(i) + "T00:00:00+00:00");
  team("t1", "2024-01-03T12:00:00+00:00");
  team("t2", "2024-01-09T00:00:00+00:00");
  team("never", std::nullopt);
  EXPECT_EQ(ids("u1"), (std::vector<std::string>{"t2", "p5", "p4", "t1", "p3"}));
}

TEST_F(RecentProjects, OnlyTheSignedInAccountsProjectsAreShown) {
  ASSERT_TRUE(db::meta_set(db, db::kLastUserIdKey, "u1"));
  personal("mine", "u1", "2024-01-01T00:00:00+00:00");
  personal("theirs", "u2", "2024-01-02T00:00:00+00:00");
  personal("nobodys", std::nullopt, "2024-01-03T00:00:00+00:00");
  team("team", "2024-01-04T00:00:00+00:00");
  EXPECT_EQ(ids("u1"), (std::vector<std::string>{"team", "mine"}));
  // Signed out: the unowned projects only; the cache still holds u1's team projects.
  EXPECT_EQ(ids(std::nullopt), (std::vector<std::string>{"nobodys"}));
  // Another account whose sign-in has not yet emptied the cache.
  EXPECT_EQ(ids("u2"), (std::vector<std::string>{"theirs"}));
}

TEST(TrayMenu, TheFixedEntriesSurroundTheRecentProjects) {
  const auto menu = tray_menu_items({{"a1", "Alpha"}, {"b2", ""}});
  ASSERT_EQ(menu.size(), 11u);
  const std::vector<std::pair<std::string, std::string>> expected{
      {"show", "Show Brackenfold"},
      {"", ""},
      {"recent_projects", "Recent Projects"},
      {"", ""},
      {"check_updates", "Check for Updates"},
      {"changelog", "What's New"},
      {"docs", "Documentation"},
      {"", ""},
      {"about", "About Brackenfold v0.49.3"},
      {"restart", "Restart"},
      {"quit", "Quit"}};
  for (std::size_t i = 0; i < menu.size(); ++i) {
    EXPECT_EQ(menu[i].id, expected[i].first) << i;
    EXPECT_EQ(menu[i].label, expected[i].second) << i;
    EXPECT_EQ(menu[i].kind == Kind::Separator, expected[i].first.empty()) << i;
    EXPECT_EQ(menu[i].enabled, menu[i].id != "about") << i;
  }
  EXPECT_EQ(menu[2].kind, Kind::Submenu);
  const std::vector<TrayMenuItem> projects{{Kind::Item, "launch_proj_a1", "Alpha", true, {}},
                                           {Kind::Item, "launch_proj_b2", "", true, {}}};
  EXPECT_EQ(menu[2].items, projects);
}

TEST(TrayMenu, NoProjectsShowsADisabledPlaceholder) {
  const auto menu = tray_menu_items({});
  ASSERT_EQ(menu[2].items.size(), 1u);
  EXPECT_EQ(menu[2].items[0],
            (TrayMenuItem{Kind::Item, "no_projects", "No projects yet", false, {}}));
}

TEST(TrayMenu, AnUnreadableDatabaseLeavesThePlaceholderWithOneWarning) {
  fakes::TempHome home;
  std::filesystem::create_directories(home.path() / ".brackenfold" / "projects.db");
  fakes::CapturingLog log;
  const auto menu = build_tray_menu("u1");
  EXPECT_EQ(menu[2].items[0].id, "no_projects");
  const auto records = log.records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].level, base::log::Level::Warn);
  EXPECT_TRUE(records[0].message.starts_with("Tray menu: failed to ")) << records[0].message;
  EXPECT_EQ(records[0].target, "brackenfold_desktop_lib::tray");
}

} // namespace
} // namespace desktop::tray
