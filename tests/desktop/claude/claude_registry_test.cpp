// Claude Code's registry of marketplaces: an entry removed by name and the rest kept, written
// sorted and pretty; a registry that is missing or unreadable is left alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "desktop/claude/claude_registry.hpp"
#include "fakes/capturing_log.hpp"
#include "fakes/files.hpp"
#include "fakes/temp_home.hpp"

namespace desktop::claude {
namespace {

namespace fs = std::filesystem;

struct ClaudeRegistry : ::testing::Test {
  fakes::TempHome home;
  fs::path file = home.path() / ".claude" / "plugins" / "known_marketplaces.json";
  void write(std::string_view text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
  }
};

TEST_F(ClaudeRegistry, UnregisteringRemovesOnlyThatEntry) {
  write(R"({"zeta": {"source": {"path": "/z", "source": "directory"}},)"
        R"( "brackenfold-library": {"installLocation": "/old"}, "alpha": 1})");
  fakes::CapturingLog log;
  ASSERT_TRUE(unregister_claude_marketplace("brackenfold-library"));
  EXPECT_EQ(fakes::read_file(file), "{\n  \"alpha\": 1,\n  \"zeta\": {\n    \"source\": {\n"
                                    "      \"path\": \"/z\",\n      \"source\": \"directory\"\n"
                                    "    }\n  }\n}");
  const auto records = log.records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].message, "Unregistered Claude marketplace 'brackenfold-library'");
}

TEST_F(ClaudeRegistry, NothingToRemoveLeavesTheFileAlone) {
  EXPECT_TRUE(unregister_claude_marketplace("brackenfold-library")) << "no registry at all";
  EXPECT_FALSE(fs::exists(file));
  for (const char* text : {R"({"other": {}})", "[1, 2]", "", "  \n"}) {
    write(text);
    EXPECT_TRUE(unregister_claude_marketplace("brackenfold-library")) << text;
    EXPECT_EQ(fakes::read_file(file), text);
  }
}

TEST_F(ClaudeRegistry, AnUnreadableRegistryIsOnlyLogged) {
  write("{not json");
  fakes::CapturingLog log;
  EXPECT_TRUE(unregister_claude_marketplace("brackenfold-library"));
  EXPECT_EQ(fakes::read_file(file), "{not json");
  const auto records = log.records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_TRUE(records[0].message.starts_with("Could not parse " + file.string() +
                                             " for unregister: Failed to parse "))
      << records[0].message;
}

TEST_F(ClaudeRegistry, JsonFilesReadBlankAsAnEmptyObject) {
  write(" \t\n");
  auto blank = read_json_file(file);
  ASSERT_TRUE(blank);
  EXPECT_EQ(*blank, nlohmann::json::object());
  auto missing = read_json_file(home.path() / "none.json");
  ASSERT_TRUE(missing);
  EXPECT_EQ(*missing, nlohmann::json::object());
  auto unwritable = write_json_file(home.path() / "no" / "folder.json", nlohmann::json::object());
  ASSERT_FALSE(unwritable);
  EXPECT_EQ(unwritable.error().code, ErrorCode::FilesystemError);
  EXPECT_TRUE(unwritable.error().message.starts_with("Failed to write "))
      << unwritable.error().message;
}

} // namespace
} // namespace desktop::claude
