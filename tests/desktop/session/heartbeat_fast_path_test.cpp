// A heartbeat answered without a JSON tree: the same bytes and the same changes as the general
// path, for the lines its scanner takes and for the ones it must leave to the general path.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>

#include "base/time/rfc3339.hpp"
#include "desktop/session/ipc/heartbeat_line.hpp"
#include "desktop/session/ipc/pipe_protocol.hpp"

namespace desktop::session {
namespace {

class PinnedClock final : public base::time::Clock {
public:
  base::time::TimePoint now() const override { return at; }
  base::time::TimePoint at = *base::time::parse_rfc3339("2025-06-07T08:09:10.123456789+00:00");
};

// `line` with "$S" and "$T" standing for the session's id and token.
std::string fill_in(std::string line, const SessionCredentials& ids) {
  for (auto [mark, value] :
       {std::pair{std::string("$S"), ids.session_id}, std::pair{std::string("$T"), ids.token}}) {
    for (auto at = line.find(mark); at != std::string::npos; at = line.find(mark))
      line.replace(at, mark.size(), value);
  }
  return line;
}

TEST(HeartbeatFastPath, AnswersAndChangesExactlyAsTheGeneralPath) {
  PinnedClock clock;
  base::time::set_clock_for_testing(&clock);
  SessionRegistry registry;
  const auto ids = registry.register_new_session("p", SessionSource::Spawned);
  // The session id with its first character written as an escape: the general path reads it
  // as the id itself, the scanner does not read escapes.
  const std::string escaped_id =
      fmt::format("\\u{:04x}", static_cast<int>(ids.session_id[0])) + ids.session_id.substr(1);

  struct Case {
    std::string line;
    bool scanned; // the scanner takes the line (its token may still fail)
  };
  const std::string body =
      R"("method":"sessions.heartbeat","params":{"sessionId":"$S","token":"$T"})";
  const Case cases[] = {
      // the shapes a bridge sends
      {R"({"jsonrpc":"2.0","id":1,)" + body + "}\n", true},
      {R"({"jsonrpc": "2.0", "id": 7, "method": "sessions.heartbeat", )"
       R"("params": {"sessionId": "$S", "token": "$T"}})"
       "\n",
       true},
      {R"({"params":{"token":"$T","sessionId":"$S"},"method":"sessions.heartbeat"})"
       "\n",
       true},
      {R"({"id":"hb-42 a/b",)" + body + "}\n", true},
      {R"({"id":-17,)" + body + "}\n", true},
      {R"({"id":0,)" + body + "}\n", true},
      {R"({"id":null,)" + body + "}\n", true},
      {R"({"id":999999999999999999,)" + body + "}\n", true},
      {R"({"jsonrpc":"1.0","id":3,)" + body + "}", true},
      {"\t{ \"id\" : 5 ,\r" + body + " }\r\n", true},
      // authorisation, which the general path refuses in its own words
      {R"({"id":1,"method":"sessions.heartbeat","params":{"sessionId":"$S","token":"wrong"}})",
       true},
      {R"({"id":1,"method":"sessions.heartbeat","params":{"sessionId":"$S","token":""}})", true},
      {R"({"id":1,"method":"sessions.heartbeat","params":{"sessionId":"gone","token":"$T"}})",
       true},
      // ids whose text the writer changes, or that are no id the scanner knows
      {R"({"id":1.0,)" + body + "}", false},
      {R"({"id":1e3,)" + body + "}", false},
      {R"({"id":-0,)" + body + "}", false},
      {R"({"id":1234567890123456789,)" + body + "}", false},
      {R"({"id":18446744073709551616,)" + body + "}", false},
      {R"({"id":true,)" + body + "}", false},
      {R"({"id":{"a":1},)" + body + "}", false},
      {R"({"id":[1],)" + body + "}", false},
      {R"({"id":"a\"b",)" + body + "}", false},
      {R"({"id":"\u0041",)" + body + "}", false},
      {"{\"id\":\"\xc3\xa9\"," + body + "}", false},
      {R"({"id":01,)" + body + "}", false},
      {R"({"id":nul,)" + body + "}", false},
      {R"({"id":nullx,)" + body + "}", false},
      // members the scanner does not take, given twice, or of another form
      {R"({"id":1,"method":"sessions.heartbeat","params":{"sessionId":")" + escaped_id +
           R"(","token":"$T"}})",
       false},
      {R"({"id":1,"id":2,)" + body + "}", false},
      {R"({"method":"sessions.register",)" + body + "}", false},
      {R"({"id":1,"method":"sessions.heartbeat","params":{"sessionId":"$S","token":"$T","pid":5}})",
       false},
      {R"({"id":1,"method":"sessions.heartbeat","params":{"sessionId":"$S","sessionId":"$S","token":"$T"}})",
       false},
      {R"({"id":1,"extra":true,)" + body + "}", false},
      {R"({"jsonrpc":2.0,)" + body + "}", false},
      {R"({"id":1,"method":"sessions.heartbeat","params":[]})", false},
      {R"({"id":1,"method":"sessions.heartbeat"})", false},
      {R"({"id":1,"params":{"sessionId":"$S","token":"$T"}})", false},
      {R"({"id":1,"method":"sessions.Heartbeat","params":{"sessionId":"$S","token":"$T"}})", false},
      {R"({"id":1,"method":"sessions.heartbeat","params":{"sessionId":"$S","token":"$T"},"jsonrpc":"2.0","params":{}})",
       false},
      // lines that are not one JSON object
      {R"({"id":1,)" + body + "} x\n", false},
      {R"({"id":1,)" + body + ",}\n", false},
      {R"({"id":1,)" + body + "}{}\n", false},
      {R"({"id":1,)" + body + "\n", false},
      {std::string("{\"id\":\"a\0b\",", 13) + body + "}", false},
      {"", false},
      {"{}", false},
  };
  for (const auto& c : cases) {
    const std::string line = fill_in(c.line, ids);
    EXPECT_EQ(scan_heartbeat_line(line).has_value(), c.scanned) << line;

    const auto run = [&](auto answer) {
      registry.update_session(ids.session_id, [](Session& session) {
        session.state = SessionState::Unresponsive;
        session.last_heartbeat.reset();
      });
      PipeAnswer result = answer();
      return std::pair{result, *registry.get_session(ids.session_id)};
    };
    const auto [tree, tree_record] =
        run([&] { return answer_pipe_line_via_tree(registry, "start", line); });
    const auto [fast, fast_record] = run([&] { return answer_pipe_line(registry, "start", line); });
    EXPECT_EQ(fast.line, tree.line) << line;
    EXPECT_EQ(fast.save, tree.save) << line;
    EXPECT_EQ(fast.announce, tree.announce) << line;
    EXPECT_EQ(fast_record.last_heartbeat, tree_record.last_heartbeat) << line;
    EXPECT_EQ(fast_record.state, tree_record.state) << line;
  }
  base::time::set_clock_for_testing(nullptr);
}

} // namespace
} // namespace desktop::session
