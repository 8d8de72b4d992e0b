// The dispatcher on its own, fed lines as the stdio loop feeds them, against a stand-in of the
// remote-control API whose answers the test holds back: the protocol's error answers, calls that
// run side by side, and a cancelled call that answers nothing while the server goes on serving.
#include "programs/mcp/dispatcher.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "fakes/http_server.hpp"
#include "fakes/test_time.hpp"

namespace programs::mcp {
namespace {

using Json = nlohmann::json;

struct DispatcherTest : ::testing::Test {
  fakes::HttpServer api;
  ToolBridge tools{remote_client::TokenSources{.token = "secret"},
                   static_cast<std::uint16_t>(api.port())};
  std::mutex lock;
  std::condition_variable changed;
  std::vector<Json> answers; // guarded by lock
  bool released = false;     // guarded by lock
  std::optional<Dispatcher> dispatcher;

  void SetUp() override {
    // "hold" answers once the test releases it; every other command at once.
    api.route("/v1/invoke", [this](const fakes::LoggedRequest& request) {
      const Json body = Json::parse(request.body);
      if (body["command"] == "hold") {
        std::unique_lock guard(lock);
        changed.wait_for(guard, fakes::scaled(std::chrono::seconds(30)),
                         [this] { return released; });
      }
      return fakes::ScriptedAnswer{200, Json{{"ran", body["command"]}}.dump()};
    });
    dispatcher.emplace(tools, ServerInfo{"brackenfold-desktop-mcp", "1.2.3"},
                       [this](std::string line) {
                         std::scoped_lock guard(lock);
                         answers.push_back(Json::parse(line));
                         changed.notify_all();
                       });
  }
  void TearDown() override { release(); }

  void release() {
    std::scoped_lock guard(lock);
    released = true;
    changed.notify_all();
  }
  void send(const Json& message) { dispatcher->handle_line(message.dump()); }
  Json call(int id, const std::string& command) {
    return {{"jsonrpc", "2.0"},
            {"id", id},
            {"method", "tools/call"},
            {"params", {{"name", command}, {"arguments", Json::object()}}}};
  }
  // The answer to `id`, once it has come.
  std::optional<Json> answer_to(const Json& id) {
    std::unique_lock guard(lock);
    std::optional<Json> found;
    changed.wait_for(guard, fakes::scaled(std::chrono::seconds(15)), [&] {
      for (const Json& answer : answers)
        if (answer["id"] == id)
          found = answer;
      return found.has_value();
    });
    return found;
  }
};

TEST_F(DispatcherTest, AnswersWhatIsNoCallWithTheProtocolsErrors) {
  struct Case {
    std::string line;
    int code;
  } cases[] = {
      {"not json", -32700},
      {R"([{"jsonrpc":"2.0","id":1,"method":"ping"}])", -32600},
      {R"({"id":1,"method":"ping"})", -32600},
      {R"({"jsonrpc":"2.0","id":1,"method":"resources/list"})", -32601},
      {R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"arguments":{}}})", -32602},
      {R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"x","arguments":[1]}})",
       -32602},
      {R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{}})", -32602},
      {R"({"jsonrpc":"2.0","id":1,"method":"ping","params":"x"})", -32600},
      {R"({"jsonrpc":"2.0","id":1,"method":"tools/list","params":[]})", -32602},
      {R"({"jsonrpc":"2.0","id":1,"method":"ping","params":[1]})", -32602},
      {R"({"jsonrpc":"2.0","id":1.5,"method":"ping"})", -32600},
      {R"({"jsonrpc":"2.0","id":null,"method":"ping"})", -32600},
  };
  for (const auto& c : cases) {
    {
      std::scoped_lock guard(lock);
      answers.clear();
    }
    dispatcher->handle_line(c.line);
    std::scoped_lock guard(lock);
    ASSERT_EQ(answers.size(), 1u) << c.line;
    EXPECT_EQ(answers[0]["error"]["code"], c.code) << c.line;
    EXPECT_EQ(answers[0]["jsonrpc"], "2.0");
  }
  // Notifications, known or not and whatever their params, and a client's answers want nothing
  // back: an error sent to the id of a client's answer would read as the answer to the client's
  // own request of that id.
  {
    std::scoped_lock guard(lock);
    answers.clear();
  }
  for (const char* line : {R"({"jsonrpc":"2.0","method":"notifications/initialized"})",
                           R"({"jsonrpc":"2.0","method":"notifications/whatever"})",
                           R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":7})",
                           R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":[7]})",
                           R"({"jsonrpc":"2.0","id":7,"result":{}})", R"({"id":7,"result":{}})",
                           R"({"id":7,"error":{"code":1,"message":"no"}})"})
    dispatcher->handle_line(line);
  dispatcher->handle_line(R"({"jsonrpc":"2.0","id":7})");
  std::scoped_lock guard(lock);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0]["id"], nullptr);
}

TEST_F(DispatcherTest, HostileLinesGetShortAnswersAndTheServerGoesOn) {
  const std::string deep(200'000, '[');
  const std::string long_text(3'000'000, 'a');
  struct Case {
    std::string line;
    Json id;
    int code;
  } cases[] = {
      // Nested deeper than any message: copying it would run the stack out.
      {R"({"jsonrpc":"2.0","id":1,"method":"ping","params":{"a":)" + deep +
           std::string(200'000, ']') + "}}",
       1, -32600},
      {R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"x","arguments":{"a":)" +
           deep,
       nullptr, -32700},
      // Megabytes of text are not sent back.
      {R"({"jsonrpc":"2.0","id":3,"method":"ping","params":{"s":")" + long_text + R"(\q"}})",
       nullptr, -32700},
      {R"({"jsonrpc":"2.0","id":4,"method":")" + long_text + R"("})", 4, -32601},
  };
  for (const auto& c : cases) {
    {
      std::scoped_lock guard(lock);
      answers.clear();
    }
    dispatcher->handle_line(c.line);
    std::scoped_lock guard(lock);
    ASSERT_EQ(answers.size(), 1u) << c.line.substr(0, 80);
    EXPECT_EQ(answers[0]["id"], c.id);
    EXPECT_EQ(answers[0]["error"]["code"], c.code);
    EXPECT_LT(answers[0].dump().size(), 1000u) << c.line.substr(0, 80);
  }
  send({{"jsonrpc", "2.0"}, {"id", 5}, {"method", "ping"}});
  ASSERT_TRUE(answer_to(5));
}

TEST_F(DispatcherTest, InitializeOffersToolsInTheNegotiatedVersion) {
  dispatcher->handle_line(
      R"({"jsonrpc":"2.0","id":"init","method":"initialize","params":{"protocolVersion":)"
      R"("2025-03-26","capabilities":{},"clientInfo":{"name":"t","version":"1"}}})");
  const auto answer = answer_to("init");
  ASSERT_TRUE(answer);
  EXPECT_EQ((*answer)["result"],
            (Json{{"protocolVersion", "2025-03-26"},
                  {"capabilities", {{"tools", {{"listChanged", false}}}}},
                  {"serverInfo", {{"name", "brackenfold-desktop-mcp"}, {"version", "1.2.3"}}}}));
}

TEST_F(DispatcherTest, CallsRunSideBySide) {
  send(call(1, "hold"));
  send(call(2, "get_projects"));
  // The held call is still waiting: the second could only answer beside it.
  const auto second = answer_to(2);
  ASSERT_TRUE(second);
  EXPECT_EQ((*second)["result"]["content"][0]["text"], R"({"ran":"get_projects"})");
  EXPECT_EQ((*second)["result"]["isError"], false);
  release();
  const auto first = answer_to(1);
  ASSERT_TRUE(first);
  EXPECT_EQ((*first)["result"]["content"][0]["text"], R"({"ran":"hold"})");
  // The token travels as a bearer token, and only there.
  for (const auto& request : api.requests())
    EXPECT_EQ(request.header("Authorization"), "Bearer secret");
}

TEST_F(DispatcherTest, ACancelledCallAnswersNothingAndTheServerGoesOn) {
  send(call(3, "hold"));
  ASSERT_TRUE(fakes::eventually([&] { return api.requests().size() == 1; }));
  send({{"jsonrpc", "2.0"},
        {"method", "notifications/cancelled"},
        {"params", {{"requestId", 3}, {"reason", "user pressed Escape"}}}});
  send({{"jsonrpc", "2.0"}, {"id", 4}, {"method", "ping"}});
  const auto pong = answer_to(4);
  ASSERT_TRUE(pong);
  EXPECT_EQ((*pong)["result"], Json::object());
  send(call(5, "get_projects"));
  ASSERT_TRUE(answer_to(5));

  release();
  dispatcher->finish();
  std::scoped_lock guard(lock);
  for (const Json& answer : answers)
    EXPECT_NE(answer["id"], 3) << answer.dump();
}

TEST_F(DispatcherTest, WhenTheClientClosesItsSideQuickCallsAnswerAndSlowOnesStopWaiting) {
  send(call(6, "hold"));
  ASSERT_TRUE(fakes::eventually([&] { return api.requests().size() == 1; }));
  send(call(7, "get_projects"));
  ASSERT_TRUE(fakes::eventually([&] { return api.requests().size() == 2; }));
  // The client wrote its requests and closed its side: the server winds up without waiting
  // for the held command, which runs on in the program.
  dispatcher->finish();
  std::scoped_lock guard(lock);
  EXPECT_FALSE(released);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0]["id"], 7);
}

// Served from its input, a call runs on the thread that read it: one whose answer is slow hands
// the reading on, so that the lines after it (another call, a ping, a cancellation) are read
// and answered while it waits.
TEST_F(DispatcherTest, ServingFromInputASlowCallLeavesTheNextLinesRead) {
  std::mutex input_lock;
  std::condition_variable input_changed;
  std::deque<std::string> input; // guarded by input_lock; an empty line ends the input
  const auto type_line = [&](std::string line) {
    std::scoped_lock guard(input_lock);
    input.push_back(std::move(line));
    input_changed.notify_all();
  };
  const auto type = [&](const Json& message) { type_line(message.dump()); };
  std::thread serving([&] {
    dispatcher->serve([&](std::string& line) {
      std::unique_lock guard(input_lock);
      input_changed.wait(guard, [&] { return !input.empty(); });
      line = std::move(input.front());
      input.pop_front();
      return !line.empty();
    });
  });

  type(call(1, "get_projects"));
  ASSERT_TRUE(answer_to(1));
  type(call(2, "hold"));
  type(call(3, "hold"));
  type({{"jsonrpc", "2.0"}, {"id", 4}, {"method", "ping"}});
  ASSERT_TRUE(answer_to(4));
  // Both held calls reached the program: they wait side by side.
  EXPECT_TRUE(fakes::eventually([&] { return api.requests().size() == 3; }));
  type({{"jsonrpc", "2.0"}, {"method", "notifications/cancelled"}, {"params", {{"requestId", 2}}}});
  type(call(5, "get_projects"));
  ASSERT_TRUE(answer_to(5));
  release();
  ASSERT_TRUE(answer_to(3));

  type_line("");
  serving.join();
  std::scoped_lock guard(lock);
  for (const Json& answer : answers)
    EXPECT_NE(answer["id"], 2) << answer.dump();
}

} // namespace
} // namespace programs::mcp
