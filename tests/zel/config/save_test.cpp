#include "zel/config/save.hpp"

#include <gtest/gtest.h>

#include "config_env.hpp"
#include "fakes/capturing_log.hpp"
#include "fakes/files.hpp"
#include "zel/config/load.hpp"

namespace zel::config {
namespace {

namespace fs = std::filesystem;

class SaveConfigTest : public testing::ConfigEnv {};

TEST_F(SaveConfigTest, TheDefaultsAreWrittenInFull) {
  fakes::CapturingLog log;
  ASSERT_TRUE(save_user_config(default_config()));
  const std::string zel = (home() / ".zel").string();
  EXPECT_EQ(read(user_file()), "registries = []\n"
                               "\n"
                               "[install]\n"
                               "path = \"packages/zel\"\n"
                               "parallel_downloads = 8\n"
                               "\n"
                               "[storage]\n"
                               "home_dir = \"" +
                                   zel +
                                   "\"\n"
                                   "cache_dir = \"" +
                                   zel +
                                   "/cache\"\n"
                                   "packages_dir = \"" +
                                   zel +
                                   "/packages\"\n"
                                   "registry_cache_dir = \"" +
                                   zel +
                                   "/registry\"\n"
                                   "\n"
                                   "[projects]\n"
                                   "explicit_paths = []\n"
                                   "search_roots = []\n"
                                   "max_search_depth = 3\n"
                                   "ignore_patterns = [\n"
                                   "    \".git\",\n"
                                   "    \".hg\",\n"
                                   "    \".svn\",\n"
                                   "    \"node_modules\",\n"
                                   "    \"backup\",\n"
                                   "    \"archive\",\n"
                                   "    \".cache\",\n"
                                   "    \"temp\",\n"
                                   "    \"tmp\",\n"
                                   "]\n"
                                   "\n"
                                   "[signing]\n");
  EXPECT_EQ(fakes::names_in(home() / ".zel"), std::vector<std::string>{"config.toml"});
  EXPECT_EQ(log.records(),
            (std::vector<fakes::LogRecord>{{"zel_config", base::log::Level::Info,
                                            "Saved configuration to " + user_file().string()}}));
}

TEST_F(SaveConfigTest, RegistriesAreTablesBeforeSigningAndStringsTakeAFittingQuote) {
  Config config = default_config();
  config.storage = {"C:\\Users\\me\\.zel", "it's \"here\"", "tab\there", "line\nbreak"};
  config.projects.explicit_paths = {"one"};
  config.projects.ignore_patterns = {};
  config.registries = {{"studio", "https://r.example/v1", RegistryType::Git}};
  config.signing.key_path = "/k";
  auto written = save_config_to(config, work_ / "c.toml");
  ASSERT_TRUE(written) << written.error().message();
  EXPECT_EQ(read(work_ / "c.toml"), "[install]\n"
                                    "path = \"packages/zel\"\n"
                                    "parallel_downloads = 8\n"
                                    "\n"
                                    "[storage]\n"
                                    "home_dir = 'C:\\Users\\me\\.zel'\n"
                                    "cache_dir = \"it's \\\"here\\\"\"\n"
                                    "packages_dir = \"tab\there\"\n"
                                    "registry_cache_dir = \"line\\nbreak\"\n"
                                    "\n"
                                    "[projects]\n"
                                    "explicit_paths = [\"one\"]\n"
                                    "search_roots = []\n"
                                    "max_search_depth = 3\n"
                                    "ignore_patterns = []\n"
                                    "\n"
                                    "[[registries]]\n"
                                    "name = \"studio\"\n"
                                    "url = \"https://r.example/v1\"\n"
                                    "type = \"git\"\n"
                                    "\n"
                                    "[signing]\n"
                                    "key_path = \"/k\"\n");
}

TEST_F(SaveConfigTest, WhatIsSavedLoadsBackUnchanged) {
  Config config;
  config.install = {"p\x01q", 18446744073709551615ull};
  config.storage = {"/h", "rel/cache", "it's \\ both \"", "\xc3\xa9t\xc3\xa9"};
  config.projects = {{"a", "b"}, {"c"}, 0, {"*.bak", "x'y"}};
  config.registries = {{"a", "u1", RegistryType::Api}, {"", "", RegistryType::Git}};
  config.signing.key_path = "~/key";
  ASSERT_TRUE(save_user_config(config));
  auto loaded = load_config();
  ASSERT_TRUE(loaded) << loaded.error().message() << "\n" << loaded.error().cause().value_or("");
  EXPECT_EQ(*loaded, config);
}

TEST_F(SaveConfigTest, WithoutAProfileTheUserFileIsUnderTheCurrentFolder) {
  ::unsetenv("HOME");
  ASSERT_TRUE(save_user_config(default_config()));
  EXPECT_TRUE(fs::is_regular_file(work_ / ".zel" / "config.toml"));
}

TEST_F(SaveConfigTest, FailuresNameTheirStepAndLeaveTheTargetAlone) {
  write(work_ / "file", "x");
  write(work_ / "old.toml", "old");
  fs::create_directories(work_ / "busy" / "inside");
  const struct {
    fs::path target;
    std::string message;
  } cases[] = {
      {work_ / "file" / "c.toml",
       "failed to create config parent directory " + (work_ / "file").string()},
      {work_ / "busy", "failed to commit " + (work_ / "busy").string()},
  };
  for (const auto& c : cases) {
    auto saved = save_config_to(default_config(), c.target);
    ASSERT_FALSE(saved) << c.target;
    EXPECT_EQ(saved.error().kind, base::toml::TomlFileError::Kind::Io);
    EXPECT_EQ(saved.error().message(), c.message);
    EXPECT_TRUE(saved.error().cause()) << c.target;
  }
  auto staged = atomic_replace_file(work_ / "missing" / "c.toml", "bytes");
  ASSERT_FALSE(staged);
  EXPECT_EQ(staged.error().message(), "failed to stage " + (work_ / "missing" / "c.toml").string());
  EXPECT_FALSE(fs::exists(work_ / "missing"));
  EXPECT_EQ(fakes::names_in(work_), (std::vector<std::string>{"busy", "file", "old.toml"}));

  ASSERT_TRUE(atomic_replace_file(work_ / "old.toml", "new"));
  EXPECT_EQ(read(work_ / "old.toml"), "new");
}

TEST_F(SaveConfigTest, APathWithoutUnicodeFormFailsToSerialize) {
  Config config = default_config();
  config.signing.key_path = fs::path("key\xff");
  auto saved = save_config_to(config, work_ / "new" / "c.toml");
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().kind, base::toml::TomlFileError::Kind::Serialize);
  EXPECT_EQ(saved.error().message(), "Failed to serialize TOML");
  EXPECT_EQ(saved.error().cause(), "path contains invalid UTF-8 characters");
  // The folder made for it stays; no file is written.
  EXPECT_TRUE(fakes::names_in(work_ / "new").empty());
}

} // namespace
} // namespace zel::config
