// Claude Code counts as present with a `~/.claude` folder or its program on PATH.
#include "desktop/claude/claude_detection.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "fakes/test_folder.hpp"

namespace desktop::claude {
namespace {

namespace fs = std::filesystem;

TEST(ClaudeDetection, AFolderInTheHomeOrAProgramOnThePath) {
  fakes::TestFolder folder{"claude_"};
  const fs::path root = folder.path();
  const fs::path with_folder = root / "with-folder";
  fs::create_directories(with_folder / ".claude");
  const fs::path with_file = root / "with-file";
  fs::create_directories(with_file);
  std::ofstream(with_file / ".claude") << "not a folder";
  const fs::path bare = root / "bare";
  fs::create_directories(bare);
  // A folder named like the program does not count; a file after it does.
  fs::create_directories(root / "bin-a" / "claude");
  fs::create_directories(root / "bin-b");
  std::ofstream(root / "bin-b" / "claude") << "#!/bin/sh\n";
  const std::string only_folder = (root / "bin-a").string();
  const std::string both = only_folder + ":" + (root / "bin-b").string();

  struct Case {
    std::optional<fs::path> home;
    std::optional<std::string> path;
    bool present;
  };
  const Case cases[] = {
      {with_folder, std::nullopt, true}, {with_file, std::nullopt, false},
      {bare, std::nullopt, false},       {std::nullopt, std::nullopt, false},
      {bare, only_folder, false},        {bare, both, true},
      {with_file, both, true},           {bare, "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE((c.home ? c.home->string() : "(no home)") + " PATH=" + c.path.value_or("(unset)"));
    EXPECT_EQ(claude_code_present(c.home,
                                  c.path ? std::optional<std::string_view>(*c.path) : std::nullopt),
              c.present);
  }
}

} // namespace
} // namespace desktop::claude
