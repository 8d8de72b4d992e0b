// The settings store remembers the values read over and over (the switches, the remote API's
// token); what this process writes, over any connection, is read anew from the next read on.
#include "desktop/db/meta.hpp"
#include "desktop/db/mod.hpp"
#include "desktop/db/recovery.hpp"
#include "desktop/settings/settings_store.hpp"
#include "fakes/temp_home.hpp"

#include <gtest/gtest.h>

namespace {

namespace settings = desktop::settings;

TEST(SettingsStore, AValueWrittenOverAnotherConnectionIsReadFromTheNextReadOn) {
  fakes::TempHome home;
  ASSERT_TRUE(desktop::db::init_db_with_recovery());
  const auto token = settings::get_or_create_remote_api_token();
  ASSERT_TRUE(token);
  EXPECT_EQ(settings::get_or_create_remote_api_token().value_or(""), *token)
      << "served again as it was";
  EXPECT_FALSE(settings::read_bool_setting(settings::kClaudeMcpPluginKey, false));

  auto db = desktop::db::open_db();
  ASSERT_TRUE(db);
  ASSERT_TRUE(desktop::db::meta_set(*db, settings::kRemoteApiTokenKey, "replaced"));
  EXPECT_EQ(settings::get_or_create_remote_api_token().value_or(""), "replaced");
  ASSERT_TRUE(settings::store_bool_setting(settings::kClaudeMcpPluginKey, true));
  EXPECT_TRUE(settings::read_bool_setting(settings::kClaudeMcpPluginKey, false));
}

} // namespace
