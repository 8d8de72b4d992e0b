// The remote command table offers commands of the front-end's command table (one job-status
// command aside) under the same names, each name once.
#include <gtest/gtest.h>

#include <set>

#include "desktop/bindings/command_table.hpp"
#include "desktop/remote_api/remote_commands.hpp"

namespace desktop::remote_api {
namespace {

TEST(RemoteCommands, EveryRemoteCommandIsAFrontEndCommandButTheJobStatus) {
  std::set<std::string_view> names;
  for (const RemoteCommand& command : remote_commands()) {
    EXPECT_TRUE(names.insert(command.name).second) << command.name;
    EXPECT_EQ(find_remote_command(command.name), &command);
    if (command.name == "sidefx_install_symbols_status")
      continue;
    EXPECT_NE(bindings::find_command(command.name), nullptr) << command.name;
  }
  EXPECT_EQ(names.size(), 46u);
  EXPECT_EQ(find_remote_command("Get_projects"), nullptr);
}

} // namespace
} // namespace desktop::remote_api
