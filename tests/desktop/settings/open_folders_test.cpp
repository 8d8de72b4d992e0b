// Opening the application's own files: the log folder, and only paths under ~/.brackenfold.
#include "desktop/settings/open_folders.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "fakes/desktop_tools.hpp"
#include "fakes/temp_home.hpp"

namespace desktop::settings {
namespace {

namespace fs = std::filesystem;

struct OpenFolders : ::testing::Test {
  fakes::TempHome home;
  fakes::DesktopTools tools{home.path() / "tools"};
  fs::path app_home() const { return home.path() / ".brackenfold"; }
};

TEST_F(OpenFolders, TheLogFolderIsMadeAndOpened) {
  ASSERT_TRUE(open_logs_dir());
  EXPECT_TRUE(fs::is_directory(app_home() / "logs"));
  ASSERT_TRUE(tools.wait_for_calls(1));
  EXPECT_EQ(tools.calls()[0],
            (std::vector<std::string>{"xdg-open", (app_home() / "logs").string()}));
}

TEST_F(OpenFolders, OnlyPathsUnderTheApplicationFolderAreOpened) {
  fs::create_directories(app_home() / "logs" / "error-reports");
  std::ofstream(app_home() / "logs" / "houdini.log") << "log";
  std::ofstream(home.path() / "secret.txt") << "secret";
  fs::create_symlink(home.path() / "secret.txt", app_home() / "logs" / "link.txt");

  // The opener runs detached: wait for each call so their order is known.
  ASSERT_TRUE(open_path((app_home() / "logs" / "houdini.log").string()));
  ASSERT_TRUE(tools.wait_for_calls(1));
  ASSERT_TRUE(open_path((app_home() / "logs" / "error-reports").string()));
  ASSERT_TRUE(tools.wait_for_calls(2));
  EXPECT_EQ(tools.calls()[1][1], (app_home() / "logs" / "error-reports").string());

  struct Refused {
    std::string path;
    std::string message;
  };
  const std::string outside = "Only paths under ~/.brackenfold can be opened: ";
  const Refused refused[] = {
      {(home.path() / "secret.txt").string(), outside},
      {(app_home() / "logs" / "link.txt").string(), outside},
      {(app_home() / ".." / "secret.txt").string(), outside},
      {"/etc/passwd", outside},
      {".brackenfold/logs/houdini.log", outside},
      {(app_home() / "missing.log").string(), "Path does not exist: "},
  };
  for (const auto& r : refused) {
    auto opened = open_path(r.path);
    ASSERT_FALSE(opened) << r.path;
    EXPECT_EQ(opened.error().code, ErrorCode::ValidationError);
    EXPECT_EQ(opened.error().message, r.message + r.path);
  }
  EXPECT_EQ(tools.calls().size(), 2u) << "nothing else was opened";
}

} // namespace
} // namespace desktop::settings
