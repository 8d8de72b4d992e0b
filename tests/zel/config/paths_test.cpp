#include "zel/config/paths.hpp"

#include <gtest/gtest.h>

#include "config_env.hpp"

namespace zel::config {
namespace {

namespace fs = std::filesystem;

TEST(ConfigPathsTest, PathsAreBuiltFromOneComponentEach) {
  EXPECT_EQ(project_paths("/p"), (ProjectPaths{"/p/.zel/packages", "/p/zel.lock", "/p/zel.toml"}));
  StorageConfig storage{"h", "h/c", "/store", "h/r"};
  const fs::path install = package_install_dir(storage, "tool", "1.2.0");
  EXPECT_EQ(install.parent_path(), fs::path("/store"));
  EXPECT_EQ(install.filename(), "tool@1.2.0");
  const fs::path manifest =
      houdini_manifest_path("/p/.zel/packages", *package::parse_package_path("acme/tool"));
  EXPECT_EQ(manifest.parent_path(), fs::path("/p/.zel/packages"));
  EXPECT_EQ(manifest.filename(), "acme.tool.json");
}

class CreateStorageDirsTest : public testing::ConfigEnv {};

TEST_F(CreateStorageDirsTest, CreatesEachFolderAndStopsAtTheFirstFailure) {
  const fs::path h = work_ / "h";
  ASSERT_TRUE(create_storage_dirs({h, h / "a" / "cache", h / "packages", work_ / "r" / "reg"}));
  for (const fs::path& folder : {h / "a" / "cache", h / "packages", work_ / "r" / "reg"})
    EXPECT_TRUE(fs::is_directory(folder)) << folder;
  ASSERT_TRUE(create_dir_all_path(h / "packages")); // an existing folder is fine

  write(work_ / "blocker", "x");
  auto failed = create_storage_dirs({h, work_ / "blocker" / "cache", work_ / "later", h});
  ASSERT_FALSE(failed);
  EXPECT_TRUE(failed.error());
  EXPECT_FALSE(fs::exists(work_ / "later"));
}

} // namespace
} // namespace zel::config
