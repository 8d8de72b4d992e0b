// The MCP server driven by a client no one here wrote: the official TypeScript SDK's, run by
// sdk_client.mjs against the application's remote-control API on a port of the test's own.
#include <gtest/gtest.h>

#include <fstream>

#include "desktop/remote_api/remote_api_fixture.hpp"
#include "platform/process/captured_output.hpp"

namespace {

using McpSdkTest = remote_api_test::RemoteApiFixture;

TEST_F(McpSdkTest, TheOfficialClientListsAndCallsTheProgramsCommands) {
  const std::filesystem::path token_file = home.path() / "remote-api-token";
  std::ofstream(token_file, std::ios::binary) << token();

  const fakes::RefusingPort nobody;
  platform::SpawnOptions options;
  options.program = BF_NODE;
  options.args = {std::string(BF_TESTS_DIR) + "/programs/mcp/sdk_client.mjs"};
  options.extra_env = {{"BF_MCP_SERVER", BF_MCP_SERVER},
                       {"BF_TEST_NPM_DIR", BF_TEST_NPM_DIR},
                       {"BF_MCP_TOKEN_FILE", token_file.string()},
                       {"BF_MCP_SILENT_PORT", nobody.text()}};
  options.out = platform::Stdio::pipe();
  options.err = platform::Stdio::pipe();
  auto child = platform::spawn(options);
  ASSERT_TRUE(child);
  const auto output = platform::wait_with_output(*child);
  ASSERT_TRUE(output);
  EXPECT_TRUE(output->status.success()) << output->out << output->err;
}

} // namespace
