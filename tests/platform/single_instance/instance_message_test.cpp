#include "platform/single_instance/instance_message.hpp"

#include <gtest/gtest.h>

namespace instance_message_test {

using namespace platform::single_instance;

TEST(InstanceMessage, CarriesAnyBytesAndRefusesCutMessages) {
  const InstanceMessage message{{"/opt/app", "brackenfold://x?y=1", "", "\xff\xfe"},
                                "/home/me/dir with space"};
  const auto decoded = decode_instance_message(encode_instance_message(message));
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(decoded->argv, message.argv);
  EXPECT_EQ(decoded->cwd, message.cwd);
  EXPECT_FALSE(decode_instance_message("").has_value());
  EXPECT_FALSE(decode_instance_message(std::string("cwd\0arg", 7)).has_value());
}

} // namespace instance_message_test
