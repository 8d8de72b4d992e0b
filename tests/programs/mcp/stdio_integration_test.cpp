// The server program itself fed a client's worst lines on standard input, as a pipe hands them
// over: whatever comes in, standard output carries nothing but protocol answers, and the server
// ends cleanly when its input closes. A wrong command line is a usage error.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "mcp_process.hpp"

#include "fakes/free_port.hpp"
#include "fakes/temp_home.hpp"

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
  const fakes::RefusingPort nobody;
  const auto output =
      mcp_test::run_server({"--token", "secret-token"},
                           {{"HOME", home.path().string()}, {"BF_REMOTE_API_PORT", nobody.text()}},
                           platform::Stdio::file(input));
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

// A wrong command line is status 2, as for the client and zel, with what was wrong.
TEST(McpStdioTest, AWrongCommandLineIsAUsageError) {
  const auto run = [](std::vector<std::string> args) {
    auto output = mcp_test::run_server(std::move(args));
    EXPECT_TRUE(output);
    return output.value_or(platform::CapturedOutput{});
  };
  const auto bogus = run({"--bogus"});
  EXPECT_EQ(bogus.status.code, 2);
  EXPECT_NE(bogus.err.find("--bogus"), std::string::npos) << bogus.err;
  EXPECT_NE(bogus.err.find("brackenfold-desktop-mcp --help"), std::string::npos) << bogus.err;
  EXPECT_EQ(bogus.out, "");
  EXPECT_EQ(run({"--token-file"}).status.code, 2);
  const auto version = run({"--version"});
  EXPECT_EQ(version.status.code, 0);
  EXPECT_TRUE(std::regex_match(version.out, std::regex("[0-9]+\\.[0-9]+\\.[0-9]+\n")))
      << version.out;
}

} // namespace
