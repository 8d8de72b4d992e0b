#include "zel/core/python/uv_install.hpp"
#include "zel/core/python/uv_isolation.hpp"

#include "fakes/scoped_env.hpp"

#include <gtest/gtest.h>

namespace zel::core {
namespace {

TEST(UvIsolation, ConfigFileAndVariables) {
  // A Windows-style home: the file gets forward slashes; the variables keep the native text.
  const std::filesystem::path home = "C:\\Users\\a\"b\\.zel";
  EXPECT_EQ(uv_toml_text(home), "# ZEL UV isolation configuration\n"
                                "cache-dir = \"C:/Users/a\\\"b/.zel/uv-cache\"\n");
  const EnvPairs env = uv_isolation_env_for(home);
  ASSERT_EQ(env.size(), 6u);
  EXPECT_EQ(env[0],
            (std::pair<std::string, std::string>{"UV_CACHE_DIR", home.string() + "/uv-cache"}));
  EXPECT_EQ(env[1].first, "UV_CONFIG_FILE");
  EXPECT_TRUE(env[1].second.ends_with("uv-config/uv.toml"));
  EXPECT_EQ(env[5], (std::pair<std::string, std::string>{"UV_PYTHON_DOWNLOADS", "automatic"}));

  fakes::ScopedEnv origin("BF_UV_RELEASE_ORIGIN", std::nullopt);
  EXPECT_EQ(uv_download_url(), "https://github.com/astral-sh/uv/releases/download/0.5.9/"
                               "uv-x86_64-unknown-linux-gnu.tar.gz");
}

TEST(UvIsolation, NoHomeFolder) {
  fakes::ScopedEnv profile("USERPROFILE", std::nullopt);
  fakes::ScopedEnv home("HOME", std::nullopt);
  auto env = uv_isolation_env();
  ASSERT_FALSE(env);
  EXPECT_TRUE(env.error().is<PythonError::HomeDirNotFound>());
  EXPECT_FALSE(ensure_uv_executable());
}

} // namespace
} // namespace zel::core
