// The remote command table offers commands of the front-end's command table (one job-status
// command aside) under the same names, each name once, and describes what they return.
#include <gtest/gtest.h>

#include <set>

#include "base/codec/value.hpp"
#include "desktop/bindings/command_table.hpp"
#include "desktop/launch/hython_result.hpp"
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

// An agent reads what run_hython returns from its description alone: every key of the result,
// the optional one included, is named there.
TEST(RemoteCommands, RunHythonsDescriptionNamesEveryKeyOfItsResult) {
  launch::HythonResult result;
  result.kept_installed_packages = std::vector<std::string>{"acme/tool@1.0.0"};
  const auto* command = find_remote_command("run_hython");
  ASSERT_NE(command, nullptr);
  const nlohmann::json keys = base::codec::to_value(result);
  for (const auto& [key, value] : keys.items())
    EXPECT_NE(command->description.find(key), std::string_view::npos) << key;
}

} // namespace
} // namespace desktop::remote_api
