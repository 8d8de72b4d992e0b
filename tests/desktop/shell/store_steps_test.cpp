// The start-up steps over the package store: the installed package paths the reconcile
// compares with, and the executable-mode sweep's report.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "desktop/shell/store_steps.hpp"
#include "fakes/capturing_log.hpp"
#include "fakes/temp_home.hpp"

namespace desktop::shell {
namespace {

namespace fs = std::filesystem;

void install(const fs::path& home, std::string_view folder, std::string_view path) {
  const fs::path dir = home / ".zel" / "packages" / folder;
  fs::create_directories(dir);
  std::ofstream(dir / "zel.toml") << "[package]\npath = '" << path
                                  << "'\nname = 'X'\nversion = '1.0.0'\n";
}

TEST(StoreSteps, InstalledPackagesAreListedByPackagePath) {
  fakes::TempHome home;
  auto none = installed_package_paths();
  ASSERT_TRUE(none) << none.error();
  EXPECT_TRUE(none->empty());

  install(home.path(), "rig@1.0.0", "acme/rig");
  install(home.path(), "shelf@2.0.0", "tools/shelf");
  auto listed = installed_package_paths();
  ASSERT_TRUE(listed) << listed.error();
  std::sort(listed->begin(), listed->end());
  EXPECT_EQ(*listed, (std::vector<std::string>{"acme/rig", "tools/shelf"}));
}

TEST(StoreSteps, AStoreThatCannotBeOpenedIsAReason) {
  fakes::TempHome home;
  fs::create_directories(home.path() / ".zel");
  std::ofstream(home.path() / ".zel" / "config.toml") << "[storage\n";
  EXPECT_FALSE(installed_package_paths());
  fakes::CapturingLog log;
  run_exec_mode_sweep();
  const auto records = log.records();
  ASSERT_FALSE(records.empty());
  EXPECT_TRUE(
      records.back().message.starts_with("Executable-mode sweep skipped — no package store: "))
      << records.back().message;
}

TEST(StoreSteps, TheSweepReportsWhatItExamined) {
  fakes::TempHome home;
  install(home.path(), "rig@1.0.0", "acme/rig");
  fakes::CapturingLog log;
  run_exec_mode_sweep();
  const auto records = log.records();
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records.back().message, "Executable-mode sweep: 1 package(s), nothing to repair");
  EXPECT_EQ(records.back().level, base::log::Level::Debug);
  EXPECT_EQ(records.back().target, "brackenfold_desktop_lib::setup");
}

} // namespace
} // namespace desktop::shell
