// The server program itself fed a client's worst lines on standard input, as a pipe hands them
// over: whatever comes in, standard output carries nothing but protocol answers, and the server
// ends cleanly when its input closes.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <set>
#include <sstream>

#include "fakes/free_port.hpp"
#include "fakes/temp_home.hpp"
#include "platform/process/captured_output.hpp"
#include "platform/process/process.hpp"

namespace {

using Json = nlohmann::json;

TEST(McpStdioTest, HostileInputGetsProtocolAnswersOnly) {
  fakes::TempHome home;
  const std::string deep(300'000, '[');
  const std::vector<std::string> lines = {
      "",
      "   ",
      R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18"}})"
      "\r",
      "\xEF\xBB\xBF{\"jsonrpc\":\"2.0\",\"id\":2,\"method\":\"ping\"}",
      "{\"jsonrpc\":\"2.0\",\"id\":3,\"method\":\"ping\",\"params\":{\"s\":\"\xff\xfe\"}}",
      R"({"jsonrpc":"2.0","id":4,"method":"ping","params":{"a":)" + deep +
          std::string(300'000, ']') + "}}",
      R"({"jsonrpc":"2.0","method":"no/such/notification"})",
      R"({"jsonrpc":"2.0","id":99,"result":{}})",
      R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":{"requestId":12345}})",
      R"({"jsonrpc":"2.0","id":5,"method":"initialize","params":{"protocolVersion":"2024-11-05"}})",
      R"({"jsonrpc":"2.0","id":"six","method":"tools/call","params":{"name":"get_projects"}})",
      "[1,2]",
  };
  const auto input = home.path() / "input";
  {
    std::ofstream file(input, std::ios::binary);
    for (const auto& line : lines)
      file << line << "\n";
  }
  platform::SpawnOptions options;
  options.program = BF_MCP_SERVER;
  options.args = {"--token", "secret-token"};
  options.extra_env = {{"HOME", home.path().string()},
                       {"BF_REMOTE_API_PORT", std::to_string(fakes::free_loopback_port())}};
  options.in = platform::Stdio::file(input);
  options.out = platform::Stdio::pipe();
  options.err = platform::Stdio::pipe();
  auto child = platform::spawn(options);
  ASSERT_TRUE(child);
  const auto output = platform::wait_with_output(*child);
  ASSERT_TRUE(output);
  EXPECT_EQ(output->status.code, 0) << output->err;

  std::set<std::string> ids;
  std::istringstream answers(output->out);
  for (std::string line; std::getline(answers, line);) {
    const Json answer = Json::parse(line, nullptr, false);
    ASSERT_TRUE(answer.is_object()) << line.substr(0, 200);
    EXPECT_EQ(answer["jsonrpc"], "2.0");
    EXPECT_TRUE(answer.contains("result") != answer.contains("error")) << line;
    EXPECT_LT(line.size(), 1000u);
    ids.insert(answer["id"].dump());
  }
  // Every request is answered and nothing else is; the lines that are no JSON (the bytes that
  // are no UTF-8) or no object get their errors without an id.
  EXPECT_EQ(ids, (std::set<std::string>{"1", "2", "4", "5", "\"six\"", "null"}));
  EXPECT_EQ(output->out.find("secret-token"), std::string::npos);
  EXPECT_EQ(output->err.find("secret-token"), std::string::npos);
}

} // namespace
