// Whether this install can update itself in place.
#include "desktop/commands/settings/self_update.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "fakes/temp_home.hpp"

namespace desktop::commands {
namespace {

namespace fs = std::filesystem;

struct SelfUpdate : ::testing::Test {
  fakes::TempHome home;
  const context::CommandContext context{};
};

TEST_F(SelfUpdate, UpdatesInPlaceNeedTheInstallFolderAndItsParentWritable) {
  fs::create_directories(home.path() / "install" / "app");
  EXPECT_TRUE(can_replace_install(home.path() / "install" / "app"));
  // No file can be made in /proc, for root either.
  EXPECT_FALSE(can_replace_install("/proc/self"));
  EXPECT_FALSE(can_replace_install(home.path() / "missing" / "app"));
  EXPECT_TRUE(*update_self_supported(context)) << "no updater runs here";
}

} // namespace
} // namespace desktop::commands
