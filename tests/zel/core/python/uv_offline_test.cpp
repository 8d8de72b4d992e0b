#include "zel/core/python/uv_offline.hpp"

#include <gtest/gtest.h>

namespace zel::core {
namespace {

// uv's own words, as it writes them when a host cannot be reached and when its cache is short.
TEST(UvOffline, TellsAHostThatCannotBeReachedFromAnIndexThatAnswered) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"error: Could not connect, are you offline?\n  Caused by: error sending request for url "
       "(https://pypi.org/simple/numpy/)\n  Caused by: client error (Connect)\n",
       true},
      {"error: Request failed after 3 retries\n  Caused by: Failed to fetch: "
       "`https://pypi.org/simple/urllib3/`\n  Caused by: error sending request for url "
       "(https://pypi.org/simple/urllib3/)\n  Caused by: operation timed out\n",
       true},
      {"error: Failed to fetch: `https://pypi.org/simple/numpy/`\n  Caused by: HTTP status "
       "server error (503 Service Unavailable) for url (https://pypi.org/simple/numpy/)\n",
       true},
      {"error: Failed to fetch: `https://pypi.example/simple/click/`\n  Caused by: HTTP status "
       "client error (404 Not Found) for url (https://pypi.example/simple/click/)\n",
       false},
      {"  x No solution found when resolving dependencies:\n  `-> Because there is no version of "
       "nosuch>=1 and you require nosuch>=1, we can conclude that your requirements are "
       "unsatisfiable.\n",
       false},
  };
  for (const auto& [text, unreachable] : cases)
    EXPECT_EQ(uv_network_unreachable(text), unreachable) << text;
}

TEST(UvOffline, NamesWhatTheCacheLacksOnceEachInOrder) {
  EXPECT_EQ(uncached_names("  x No solution found when resolving dependencies:\n"
                           "  `-> Because requests was not found in the cache and you require "
                           "requests, we can conclude that your requirements are unsatisfiable.\n"
                           "  `-> Because attrs was not found in the cache and requests was not "
                           "found in the cache ...\n"),
            (std::vector<std::string>{"requests", "attrs"}));
  EXPECT_EQ(uncached_names("  x Failed to download `numpy==1.26.4`\n  `-> Network connectivity is "
                           "disabled, but the requested data wasn't found in the cache for: "
                           "`https://files.pythonhosted.org/numpy.whl`\n"),
            (std::vector<std::string>{"numpy==1.26.4"}));
  EXPECT_TRUE(uncached_names("error: something else\n").empty());
}

} // namespace
} // namespace zel::core
