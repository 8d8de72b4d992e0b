// The server program against what a hostile or careless client or machine hands it: numbers
// no double holds, token files that never give a token, answers of whatever holds the API's
// port nested past any stack, and thousands of calls in flight at once. Whatever comes, it
// answers, never ends with a signal, and ends when its input closes.
#include "mcp_process.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <filesystem>

#include "fakes/free_port.hpp"
#include "fakes/http_server.hpp"
#include "fakes/silent_listener.hpp"
#include "fakes/temp_home.hpp"
#include "programs/mcp/call_pool.hpp"
#include "programs/mcp/line_reader.hpp"

namespace mcp_test {
namespace {

using Json = nlohmann::json;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

Json call(const Json& id, const std::string& tool, const Json& arguments = Json::object()) {
  return {{"jsonrpc", "2.0"},
          {"id", id},
          {"method", "tools/call"},
          {"params", {{"name", tool}, {"arguments", arguments}}}};
}

Json ping(const Json& id) {
  return {{"jsonrpc", "2.0"}, {"id", id}, {"method", "ping"}};
}

// Address-space limits and the sanitizers' shadow memory do not mix.
constexpr bool kSanitized =
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    true;
#else
    false;
#endif
#else
    false;
#endif

struct McpHostileTest : ::testing::Test {
  fakes::TempHome home;
  fakes::HttpServer api;
  std::mutex lock;
  std::condition_variable changed;
  bool released = false; // guarded by lock

  void SetUp() override {
    api.route("/v1/invoke", [this](const fakes::LoggedRequest& request) {
      const Json body = Json::parse(request.body);
      if (body["command"] == "hold") {
        std::unique_lock guard(lock);
        changed.wait_for(guard, fakes::scaled(60s), [this] { return released; });
      }
      return fakes::ScriptedAnswer{200, R"({"ran":true})"};
    });
    api.route("/v1/manifest",
              fakes::ScriptedAnswer{200, R"({"commands":[{"name":"get_projects"}]})"});
  }
  void TearDown() override { release(); }
  void release() {
    std::scoped_lock guard(lock);
    released = true;
    changed.notify_all();
  }
  std::map<std::string, std::string> env() const {
    return {{"HOME", home.path().string()},
            {"BF_REMOTE_API_PORT", std::to_string(api.port())},
            {"BRACKENFOLD_REMOTE_TOKEN", ""}};
  }
};

TEST_F(McpHostileTest, NumbersNoDoubleHoldsGetAParseErrorAndTheServerGoesOn) {
  McpProcess server({"--token", "secret"}, env());
  const std::vector<std::string> lines = {
      R"({"jsonrpc":"2.0","id":1,"method":"ping","params":{"x":1e400}})",
      R"({"jsonrpc":"2.0","id":1e400,"method":"ping"})",
      R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"get_projects","arguments":{"a":[-1e400]}}})",
      R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":{"requestId":1e400}})",
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    server.send(lines[i]);
    ASSERT_TRUE(server.answers_reach(i + 1, 10s)) << lines[i];
    const Json answer = server.answers().back();
    EXPECT_EQ(answer["id"], nullptr) << answer.dump();
    EXPECT_EQ(answer["error"]["code"], -32700) << answer.dump();
    EXPECT_NE(answer["error"]["message"].get<std::string>().find("number overflow"),
              std::string::npos)
        << answer.dump();
  }
  server.send(ping(9));
  ASSERT_TRUE(server.answer_to(9, 10s));
  server.close_input();
  EXPECT_EQ(server.end_within(10s), 0);
}

// A line without end is skipped to its line end in little memory (under an address-space limit
// that holding it would break) and answered with an error naming the bound; the lines around it
// are answered, a line just at the bound among them.
TEST_F(McpHostileTest, ALineLongerThanTheBoundIsSkippedAndTheServerGoesOn) {
  std::optional<rlim_t> limit;
  if (!kSanitized)
    limit = rlim_t{512} << 20;
  McpProcess server({"--token", "secret"}, env(), limit);
  const std::size_t bound = programs::mcp::kMaxLineBytes;
  const auto padded_ping = [](int id, std::size_t size) {
    std::string line = ping(id).dump();
    line.resize(size, ' ');
    return line;
  };
  server.send(padded_ping(1, bound));
  server.send(padded_ping(2, bound + 1));
  const std::string chunk(1 << 20, 'x');
  for (int i = 0; i < 768; ++i)
    server.send_bytes(chunk);
  server.send_bytes("\n");
  server.send(ping(3));
  ASSERT_TRUE(server.answers_reach(4, 60s)) << server.answers().size();

  const auto answers = server.answers();
  EXPECT_EQ(answers[0]["id"], 1);
  EXPECT_EQ(answers[0]["result"], Json::object());
  for (const Json& refused : {answers[1], answers[2]}) {
    EXPECT_EQ(refused["id"], nullptr) << refused.dump();
    EXPECT_EQ(refused["error"]["code"], -32600) << refused.dump();
    EXPECT_NE(refused["error"]["message"].get<std::string>().find(std::to_string(bound) + " bytes"),
              std::string::npos)
        << refused.dump();
  }
  EXPECT_EQ(answers[3]["id"], 3);
  server.close_input();
  EXPECT_EQ(server.end_within(10s), 0);
}

// Standard input that cannot be read is no end of input: the server says why and fails.
TEST_F(McpHostileTest, AStandardInputThatFailsToReadEndsTheServerWithItsReason) {
  const fs::path folder = home.path() / "not-a-stream";
  fs::create_directories(folder);
  const auto output = run_server({"--token", "secret"}, env(), platform::Stdio::file(folder));
  ASSERT_TRUE(output);
  EXPECT_NE(output->status.code, 0);
  EXPECT_NE(output->err.find("could not read standard input: "), std::string::npos) << output->err;
  EXPECT_EQ(output->out, "");
}

// Something on the API's port that takes the connection and never answers: tools/list gives up
// on the manifest in its time and says so, and the server reads on meanwhile.
TEST_F(McpHostileTest, APeerThatNeverAnswersTheManifestIsGivenUpOnWithAWord) {
  fakes::SilentListener silent;
  ASSERT_NE(silent.port(), 0);
  auto silent_env = env();
  silent_env["BF_REMOTE_API_PORT"] = std::to_string(silent.port());
  McpProcess server({"--token", "secret"}, silent_env);
  server.send(Json{{"jsonrpc", "2.0"}, {"id", 1}, {"method", "tools/list"}});
  server.send(ping(2));
  ASSERT_TRUE(server.answer_to(2, 5s));
  const auto answer = server.answer_to(1, 30s);
  ASSERT_TRUE(answer);
  EXPECT_NE((*answer)["error"]["message"].get<std::string>().find(
                "took the connection but has not answered in 10 s"),
            std::string::npos)
      << answer->dump();
  server.close_input();
  EXPECT_EQ(server.end_within(10s), 0);
}

// A token file that gives nothing in time, or more than a token: the call answers a tool error
// that names the file, within the few seconds the read is given, and the server ends once its
// input closes. A pipe from a command still gives its token.
TEST_F(McpHostileTest, ATokenFileThatNeverGivesATokenEndsTheCallNotTheServer) {
  const fs::path fifo = home.path() / "token-fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    fs::path file;
    std::string reason;
  } cases[] = {
      {fifo, "nothing came from it within 3 seconds"},
      {"/dev/zero", "more than a token could be"},
  };
  for (const Case& c : cases) {
    McpProcess server({"--token-file", c.file.string()}, env());
    // Many calls at once read the slow file once between them, not once each.
    for (int id = 1; id <= 20; ++id)
      server.send(call(id, "get_projects"));
    for (int id = 1; id <= 20; ++id) {
      const auto answer = server.answer_to(id, 20s);
      ASSERT_TRUE(answer) << c.file << " " << id;
      EXPECT_EQ((*answer)["result"]["isError"], true);
      const std::string text = (*answer)["result"]["content"][0]["text"];
      EXPECT_NE(text.find(c.file.string()), std::string::npos) << text;
      EXPECT_NE(text.find(c.reason), std::string::npos) << text;
    }
    server.send(ping(99));
    ASSERT_TRUE(server.answer_to(99, 10s));
    server.close_input();
    EXPECT_EQ(server.end_within(10s), 0) << c.file;
  }
  EXPECT_TRUE(api.requests().empty());
}

// A program on the API's port that answers a manifest nested a million deep: tools/list says
// it is no manifest, where reading it whole would run the stack out.
TEST_F(McpHostileTest, AnAnswerNestedPastAnyStackIsNoManifest) {
  api.route("/v1/manifest",
            fakes::ScriptedAnswer{200, R"({"commands":[{"name":"x","input_schema":)" +
                                           std::string(1'000'000, '[') +
                                           std::string(1'000'000, ']') + "}]}"});
  McpProcess server({"--token", "secret"}, env());
  server.send(Json{{"jsonrpc", "2.0"}, {"id", 1}, {"method", "tools/list"}});
  const auto answer = server.answer_to(1, 20s);
  ASSERT_TRUE(answer);
  EXPECT_EQ((*answer)["error"]["message"],
            "Brackenfold answered with something other than its command manifest.");
  server.close_input();
  EXPECT_EQ(server.end_within(10s), 0);
}

// Thousands of calls that hang: the server makes no more than its bound of threads (under an
// address-space limit a thread each would exhaust), answers ping meanwhile, and answers every
// call once the program does.
TEST_F(McpHostileTest, ThousandsOfCallsInFlightWaitTheirTurnAndPingStillAnswers) {
  constexpr int kCalls = 5000;
  std::optional<rlim_t> limit;
  if (!kSanitized)
    limit = rlim_t{4} << 30;
  McpProcess server({"--token", "secret"}, env(), limit);
  for (int id = 1; id <= kCalls; ++id)
    server.send(call(id, "hold"));
  // Lines are read in order: once ping answers, every call before it has been handed on.
  server.send(ping("busy"));
  const auto pong = server.answer_to("busy", 20s);
  ASSERT_TRUE(pong);
  EXPECT_EQ((*pong)["result"], Json::object());
  EXPECT_LE(server.threads(), static_cast<int>(programs::mcp::kMaxCallThreads) + 4);
  EXPECT_GT(server.threads(), 1);

  release();
  ASSERT_TRUE(server.answers_reach(kCalls + 1, 120s)) << server.answers().size();
  for (const Json& answer : server.answers()) {
    if (answer["id"] != "busy") {
      EXPECT_EQ(answer["result"]["content"][0]["text"], R"({"ran":true})") << answer.dump();
    }
  }
  server.close_input();
  EXPECT_EQ(server.end_within(10s), 0);
}

TEST(CallPoolTest, RunsNoMoreThanItsBoundAtOnceAndEveryCallInTurn) {
  programs::mcp::CallPool pool(3);
  std::mutex lock;
  std::condition_variable changed;
  int running = 0;
  int most = 0;
  int done = 0;
  bool go = false;
  for (int i = 0; i < 50; ++i) {
    ASSERT_TRUE(pool.submit([&] {
      std::unique_lock guard(lock);
      most = std::max(most, ++running);
      changed.notify_all();
      changed.wait(guard, [&] { return go; });
      --running;
      ++done;
    }));
  }
  {
    std::unique_lock guard(lock);
    ASSERT_TRUE(changed.wait_for(guard, fakes::scaled(10s), [&] { return running == 3; }));
    go = true;
    changed.notify_all();
  }
  pool.wait_idle();
  EXPECT_EQ(done, 50);
  EXPECT_EQ(most, 3);
  EXPECT_EQ(pool.threads(), 3u);
}

} // namespace
} // namespace mcp_test
