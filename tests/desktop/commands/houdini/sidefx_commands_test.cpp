// The SideFX commands without a running application: what needs no managed state still answers.
#include "desktop/commands/houdini/sidefx_commands.hpp"

#include <gtest/gtest.h>

namespace desktop::commands::houdini {
namespace {

TEST(SideFxCommands, AnswerWithoutAnApplication) {
  EXPECT_TRUE(sidefx_cancel_download({}, "nothing").has_value());
  // The arguments are checked before the missing state is noticed.
  EXPECT_EQ(sidefx_install_symbols({}, "21.0", "", std::nullopt).error().message,
            "version and build_number are required");
  EXPECT_EQ(sidefx_install_symbols({}, "21.0", "440", std::nullopt).error().code,
            ErrorCode::InternalError);
  EXPECT_EQ(sidefx_install_build({}, "d", "/missing.tar.gz", false, "", "").error().message,
            "EULA must be accepted to install Houdini");
}

} // namespace
} // namespace desktop::commands::houdini
