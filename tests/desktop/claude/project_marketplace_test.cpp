// Projects whose names slug alike each keep a marketplace of their own: the later one takes a
// numbered name, and removing one project's marketplace leaves the other's alone.
#include "desktop/claude/project_marketplace.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "desktop/claude/claude_registry.hpp"
#include "fakes/files.hpp"
#include "fakes/temp_home.hpp"

namespace desktop::claude {
namespace {

namespace fs = std::filesystem;

TEST(ProjectMarketplaceNames, ProjectsWhoseNamesSlugAlikeNeverShareAMarketplace) {
  fakes::TempHome home;
  const fs::path projects = home.path() / ".brackenfold" / "claude-projects";
  const auto prepare = [&](std::string_view name, std::string_view id) {
    auto owned = owned_marketplace_name("personal", name, id);
    EXPECT_TRUE(owned);
    fs::create_directories(projects / *owned / ".claude-plugin");
    EXPECT_TRUE(claim_marketplace_folder(projects / *owned, id));
    EXPECT_TRUE(register_claude_marketplace(*owned, projects / *owned));
    return *owned;
  };
  EXPECT_EQ(prepare("Shot 010", "a"), "brackenfold-personal-shot-010");
  EXPECT_EQ(prepare("shot-010", "b"), "brackenfold-personal-shot-010-2");
  // A second preparation keeps each project's own name.
  EXPECT_EQ(prepare("Shot 010", "a"), "brackenfold-personal-shot-010");
  EXPECT_EQ(prepare("shot-010", "b"), "brackenfold-personal-shot-010-2");

  const auto of_b = find_owned_marketplace("personal", "shot-010", "b");
  ASSERT_EQ(of_b, "brackenfold-personal-shot-010-2");
  ASSERT_TRUE(remove_project_marketplace(*of_b));
  EXPECT_TRUE(fs::exists(projects / "brackenfold-personal-shot-010"));
  EXPECT_FALSE(fs::exists(projects / "brackenfold-personal-shot-010-2"));
  const std::string registry =
      fakes::read_file(home.path() / ".claude" / "plugins" / "known_marketplaces.json");
  EXPECT_NE(registry.find("\"brackenfold-personal-shot-010\""), std::string::npos);
  EXPECT_EQ(registry.find("brackenfold-personal-shot-010-2"), std::string::npos);
  EXPECT_EQ(find_owned_marketplace("personal", "Shot 010", "a"), "brackenfold-personal-shot-010");
  // A project that never had a folder finds none that another project holds.
  EXPECT_EQ(find_owned_marketplace("personal", "SHOT 010", "c"), std::nullopt);
}

} // namespace
} // namespace desktop::claude
