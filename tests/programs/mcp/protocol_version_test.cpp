#include "programs/mcp/protocol_version.hpp"

#include <gtest/gtest.h>

namespace programs::mcp {
namespace {

TEST(ProtocolVersionTest, AnswersTheClientsVersionWhenSpokenElseTheNewest) {
  for (const std::string_view spoken : {"2024-11-05", "2025-03-26", "2025-06-18", "2025-11-25"})
    EXPECT_EQ(negotiate_protocol_version(spoken), spoken);
  for (const std::string_view other : {"2024-10-07", "2099-01-01", "", "2025-06-18 "})
    EXPECT_EQ(negotiate_protocol_version(other), "2025-11-25") << other;
}

} // namespace
} // namespace programs::mcp
