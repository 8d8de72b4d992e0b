#include "zel/config/load.hpp"

#include <gtest/gtest.h>

#include "config_env.hpp"
#include "fakes/capturing_log.hpp"
#include "zel/config/merge.hpp"

namespace zel::config {
namespace {

namespace fs = std::filesystem;
using base::log::Level;
using fakes::LogRecord;

class LoadConfigTest : public testing::ConfigEnv {};

TEST_F(LoadConfigTest, WithoutFilesTheDefaultsComeBack) {
  fakes::CapturingLog log;
  auto config = load_config();
  ASSERT_TRUE(config) << config.error().message();
  const fs::path zel = home() / ".zel";
  const Config expected{
      .install = {.path = "packages/zel", .parallel_downloads = 8},
      .storage = {zel, zel / "cache", zel / "packages", zel / "registry"},
      .projects = {.explicit_paths = {},
                   .search_roots = {},
                   .max_search_depth = 3,
                   .ignore_patterns = {".git", ".hg", ".svn", "node_modules", "backup", "archive",
                                       ".cache", "temp", "tmp"}},
      .registries = {},
      .signing = {},
  };
  EXPECT_EQ(*config, expected);
  EXPECT_TRUE(log.records().empty());
}

TEST_F(LoadConfigTest, TheProfileFolderComesFromUserprofileThenHome) {
  EXPECT_EQ(config_home_dir(), home() / ".zel");
  ::setenv("USERPROFILE", "/profile", 1);
  EXPECT_EQ(config_home_dir(), fs::path("/profile/.zel"));
  ::unsetenv("USERPROFILE");
  ::unsetenv("HOME");
  EXPECT_EQ(config_home_dir(), fs::path(".zel"));
  EXPECT_EQ(default_storage_config().cache_dir, fs::path(".zel/cache"));
}

TEST_F(LoadConfigTest, TheProjectFileIsLaidOverTheUserFile) {
  write(user_file(), "[storage]\ncache_dir = '/u/cache'\n"
                     "[[registries]]\nname = 'a'\nurl = 'https://a'\ntype = 'api'\n"
                     "[signing]\nkey_path = '/u/key'\n"
                     "[projects]\nsearch_roots = ['/r']\n");
  write(project_file(), "storage.home_dir = 'p'\nsigning = {}\n"
                        "projects.ignore_patterns = []\ninstall.parallel_downloads = 2\n");
  fakes::CapturingLog log;
  auto config = load_config();
  ASSERT_TRUE(config) << config.error().message();
  // The project's home moves the user's explicit cache folder with it.
  EXPECT_EQ(config->storage,
            (StorageConfig{"p", fs::path("p") / "cache", fs::path("p") / "packages",
                           fs::path("p") / "registry"}));
  EXPECT_EQ(config->registries,
            (std::vector<RegistrySourceConfig>{{"a", "https://a", RegistryType::Api}}));
  EXPECT_EQ(config->signing.key_path, fs::path("/u/key"));
  EXPECT_EQ(config->projects.search_roots, std::vector<fs::path>{"/r"});
  EXPECT_TRUE(config->projects.ignore_patterns.empty());
  EXPECT_EQ(config->install, (InstallConfig{"packages/zel", 2}));
  EXPECT_EQ(
      log.records(),
      (std::vector<LogRecord>{
          {"zel_config", Level::Debug, "Loading user config from " + user_file().string()},
          {"zel_config", Level::Debug, "Loading project config from " + project_file().string()},
          {"zel_config", Level::Debug,
           "Loaded project configuration from " + project_file().string()},
      }));

  write(project_file(), "registries = []\n");
  config = load_config();
  ASSERT_TRUE(config) << config.error().message();
  EXPECT_TRUE(config->registries.empty());
}

TEST_F(LoadConfigTest, WithoutAProfileTheOneFileIsMergedTwiceToTheSameResult) {
  ::unsetenv("HOME");
  write(project_file(), "storage.packages_dir = 'store'\nregistries = [['n', 'u', 'git']]\n");
  fakes::CapturingLog log;
  auto config = load_config();
  ASSERT_TRUE(config) << config.error().message();
  Config once = default_config();
  apply_config_overlay(once, *read_config_overlay(project_file()));
  EXPECT_EQ(*config, once);
  EXPECT_EQ(config->storage.packages_dir, fs::path("store"));
  EXPECT_EQ(log.records().size(), 3u);
}

TEST_F(LoadConfigTest, AFileThatCannotBeReadEndsTheLoad) {
  // A folder where the project file belongs is present but unreadable.
  fs::create_directories(project_file());
  auto config = load_config();
  ASSERT_FALSE(config);
  EXPECT_EQ(config.error().kind, base::toml::TomlFileError::Kind::Io);
  EXPECT_EQ(config.error().message(), "failed to read TOML file " + project_file().string());

  write(user_file(), "\xff = 1\n");
  config = load_config();
  ASSERT_FALSE(config);
  EXPECT_EQ(config.error().message(), "failed to read TOML file " + user_file().string());
}

TEST_F(LoadConfigTest, ABrokenUserFileStopsBeforeTheProjectFile) {
  write(user_file(), "[install\n");
  fs::create_directories(project_file());
  fakes::CapturingLog log;
  auto config = load_config();
  ASSERT_FALSE(config);
  EXPECT_EQ(config.error().kind, base::toml::TomlFileError::Kind::Parse);
  EXPECT_EQ(config.error().message(), "Failed to parse TOML file: " + user_file().string());
  EXPECT_EQ(log.records().size(), 1u);
}

TEST(ApplyConfigOverlayTest, AnExplicitFolderWinsOverTheOneDerivedFromItsHome) {
  Config config = default_config();
  config.storage.registry_cache_dir = "/earlier/registry";
  ConfigOverlay overlay;
  overlay.storage = StorageOverlay{.home_dir = fs::path("/h"),
                                   .cache_dir = {},
                                   .packages_dir = fs::path("/pk"),
                                   .registry_cache_dir = {}};
  apply_config_overlay(config, overlay);
  EXPECT_EQ(config.storage, (StorageConfig{"/h", "/h/cache", "/pk", "/h/registry"}));

  // Sections present without keys change nothing.
  const Config before = config;
  apply_config_overlay(config, ConfigOverlay{InstallOverlay{}, StorageOverlay{}, ProjectsOverlay{},
                                             std::nullopt, SigningOverlay{}});
  EXPECT_EQ(config, before);
}

} // namespace
} // namespace zel::config
