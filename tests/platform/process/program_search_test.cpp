#include "platform/process/program_search.hpp"

#include <gtest/gtest.h>

namespace platform {
namespace {

using Paths = std::vector<std::filesystem::path>;

TEST(ProgramSearchTest, PathListsInOrderWithoutEmptyOrRepeatedFolders) {
  EXPECT_EQ(path_search_candidates("tool", {"/a::/b/", "/c:/a"}, ':'),
            (Paths{"/a/tool", "/b/tool", "/c/tool"}));
  EXPECT_EQ(path_search_candidates("tool", {}, ':'), Paths{});
  EXPECT_EQ(path_search_candidates("tool", {"", ":"}, ':'), Paths{});
}

TEST(ProgramSearchTest, WindowsOrderAndExeSuffix) {
  WindowsSearchFolders folders{
      .child_path = "C:\\venv\\Scripts;C:\\tools\\",
      .application_dir = "C:\\Program Files\\Brackenfold",
      .system_dir = "C:\\Windows\\System32",
      .windows_dir = "C:\\Windows",
      .own_path = "C:\\Windows\\System32;D:\\bin",
  };
  EXPECT_EQ(windows_search_candidates("uv", folders),
            (Paths{"C:\\venv\\Scripts\\uv.exe", "C:\\tools\\uv.exe",
                   "C:\\Program Files\\Brackenfold\\uv.exe", "C:\\Windows\\System32\\uv.exe",
                   "C:\\Windows\\uv.exe", "D:\\bin\\uv.exe"}));

  folders.child_path.reset();
  Paths with_extension = windows_search_candidates("build.cmd", folders);
  ASSERT_FALSE(with_extension.empty());
  EXPECT_EQ(with_extension.front(), "C:\\Program Files\\Brackenfold\\build.cmd");
  EXPECT_EQ(windows_search_candidates("python3.11", folders).front(),
            "C:\\Program Files\\Brackenfold\\python3.11");
  // A leading '.' is no extension; a trailing one is an empty extension.
  EXPECT_EQ(windows_search_candidates(".tool", folders).front(),
            "C:\\Program Files\\Brackenfold\\.tool.exe");
  EXPECT_EQ(windows_search_candidates("tool.", folders).front(),
            "C:\\Program Files\\Brackenfold\\tool.");
}

TEST(ProgramSearchTest, BatchFilesByExtensionInAnyCase) {
  EXPECT_TRUE(is_windows_batch_file("C:\\x\\build.bat"));
  EXPECT_TRUE(is_windows_batch_file("run.CMD"));
  EXPECT_FALSE(is_windows_batch_file("tool.exe"));
  EXPECT_FALSE(is_windows_batch_file("bat"));
}

} // namespace
} // namespace platform
