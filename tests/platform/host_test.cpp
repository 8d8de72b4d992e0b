#include "platform/home.hpp"
#include "platform/host.hpp"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

TEST(HostFacts, LinuxBuildReportsLinuxFacts) {
  const auto& facts = platform::host();
  EXPECT_EQ(facts.package_platform_key, "linux-x86_64");
  EXPECT_EQ(facts.platform_name, "linux");
  EXPECT_EQ(facts.path_list_separator, ':');
  EXPECT_EQ(facts.executable_suffix, "");
}

TEST(HostFacts, WindowsFactsAreAsSpecified) {
  const auto& facts = platform::windows_host();
  EXPECT_EQ(facts.package_platform_key, "windows-x86_64");
  EXPECT_EQ(facts.sidefx_build_platform, "win64");
  EXPECT_EQ(facts.path_list_separator, ';');
  EXPECT_EQ(facts.executable_suffix, ".exe");
}

TEST(HomeDir, PrefersHomeVariableAndFallsBackToPasswordDatabase) {
  const char* saved = std::getenv("HOME");
  std::string saved_value = saved ? saved : "";
  setenv("HOME", "/tmp/some-home", 1);
  EXPECT_EQ(platform::home_dir(), std::filesystem::path("/tmp/some-home"));
  unsetenv("HOME");
  auto fallback = platform::home_dir();
  ASSERT_TRUE(fallback.has_value()); // the test user has a password entry
  EXPECT_FALSE(fallback->empty());
  if (saved)
    setenv("HOME", saved_value.c_str(), 1);
}

} // namespace
