// The start-up sequence's small steps: a fresh install is one without projects.db, the legacy
// library goes once whatever happens, and a main window restored below its minimum grows.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "desktop/db/meta.hpp"
#include "desktop/db/recovery.hpp"
#include "desktop/shell/startup_steps.hpp"
#include "fakes/capturing_log.hpp"
#include "fakes/headless_app.hpp"
#include "fakes/temp_home.hpp"

namespace desktop::shell {
namespace {

namespace fs = std::filesystem;

TEST(StartupSteps, AFreshInstallHasNoDatabaseYet) {
  fakes::TempHome home;
  EXPECT_TRUE(is_fresh_install());
  ASSERT_TRUE(db::init_db_with_recovery());
  EXPECT_FALSE(is_fresh_install());
}

TEST(StartupSteps, TheBannerNamesVersionTargetAndArchitecture) {
  fakes::CapturingLog log;
  log_start_banner();
  const auto records = log.records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].message, "Brackenfold Desktop v0.49.3 starting (target=linux, arch=x86_64)");
  EXPECT_EQ(records[0].target, "brackenfold_desktop_lib::setup");
}

struct LegacyLibrary : ::testing::Test {
  fakes::TempHome home;
  fs::path library = home.path() / ".brackenfold" / "library";
  std::vector<std::string> unregistered;
  UnregisterMarketplace unregister =
      [this](std::string_view name) -> std::expected<void, AppError> {
    unregistered.emplace_back(name);
    return {};
  };

  void SetUp() override {
    ASSERT_TRUE(db::init_db_with_recovery());
    fs::create_directories(library / "nested");
    std::ofstream(library / "nested" / "file.txt") << "x";
  }
  std::optional<std::string> flag() {
    auto db = db::open_db();
    return *db::meta_get(*db, kLibraryDirCleanedKey);
  }
};

TEST_F(LegacyLibrary, IsRemovedOnceWithItsMarketplace) {
  cleanup_legacy_library(unregister);
  EXPECT_FALSE(fs::exists(library));
  EXPECT_EQ(unregistered, (std::vector<std::string>{"brackenfold-library"}));
  EXPECT_EQ(flag(), "true");

  fs::create_directories(library);
  cleanup_legacy_library(unregister);
  EXPECT_TRUE(fs::exists(library)) << "never tried again";
  EXPECT_EQ(unregistered.size(), 1u);
}

TEST_F(LegacyLibrary, AnyFlagValueSkipsTheCleanup) {
  auto db = db::open_db();
  ASSERT_TRUE(db::meta_set(*db, kLibraryDirCleanedKey, "false"));
  cleanup_legacy_library(unregister);
  EXPECT_TRUE(fs::exists(library));
  EXPECT_TRUE(unregistered.empty());
}

TEST_F(LegacyLibrary, FailuresAreReportedOnceAndTheFlagStillWritten) {
  fakes::CapturingLog log;
  cleanup_legacy_library([](std::string_view) -> std::expected<void, AppError> {
    return std::unexpected(AppError{ErrorCode::FilesystemError, "no home", {}});
  });
  EXPECT_EQ(flag(), "true");
  const auto records = log.records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_TRUE(records[0].message.starts_with("Removed legacy standalone-library dir: "));
  EXPECT_EQ(records[1].message,
            "Failed to unregister legacy 'brackenfold-library' Claude marketplace: no home");
}

struct ClampCase {
  double width, height;
  std::optional<double> min_width, min_height;
  webview::PhysicalSize expected;
  bool logged;
};

TEST(StartupSteps, AMainWindowBelowItsMinimumGrows) {
  const ClampCase cases[] = {
      {1000, 500, 1100, 400, {1100, 500}, true},
      {1000, 500, std::nullopt, std::nullopt, {1000, 500}, false},
      {1000, 500, 0, 0, {1000, 500}, false},
      {1100, 550, 1100.5, 550.9, {1100, 550}, false}, // within one logical pixel
      {400, 300, 500, 550, {500, 550}, true},
  };
  for (const ClampCase& c : cases) {
    fakes::HeadlessApp app({}, [&](webview::WindowConfig& main) {
      main.width = c.width;
      main.height = c.height;
      main.min_width = c.min_width;
      main.min_height = c.min_height;
    });
    fakes::CapturingLog log;
    const auto size = app.on_main([&] {
      clamp_main_window_to_min_size(app.handle());
      return *app.handle().window("main")->inner_size();
    });
    EXPECT_EQ(size, c.expected) << c.width << "x" << c.height;
    const auto records = log.records();
    ASSERT_EQ(records.size(), c.logged ? 1u : 0u);
    if (c.logged && c.width == 1000) {
      EXPECT_EQ(records[0].message,
                "Clamped main window 1000x500 up to minimum 1100x500 (stale persisted size)");
    }
  }
}

} // namespace
} // namespace desktop::shell
