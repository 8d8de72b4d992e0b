#include "base/endpoints/endpoints.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace endpoints_test {

using namespace base::endpoints;

TEST(Endpoints, TheCloudRegistryHangsBelowTheApiOriginThatTestBuildsMayReplace) {
  ::unsetenv(std::string(kCloudApiOriginVariable).c_str());
  EXPECT_EQ(cloud_api_origin(), "https://api.brackenfold.com");
  EXPECT_EQ(cloud_registry_url(), "https://api.brackenfold.com/v1/registry");
  ::setenv(std::string(kCloudApiOriginVariable).c_str(), "http://127.0.0.1:4321", 1);
  EXPECT_EQ(cloud_registry_url(), "http://127.0.0.1:4321/v1/registry");
  ::setenv(std::string(kCloudApiOriginVariable).c_str(), "", 1);
  EXPECT_EQ(cloud_api_origin(), "https://api.brackenfold.com") << "an empty value sets nothing";
  ::unsetenv(std::string(kCloudApiOriginVariable).c_str());
}

} // namespace endpoints_test
