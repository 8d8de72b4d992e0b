// Requests on one kept-alive connection: after a command run on the blocking pool, the pool
// thread serves the connection's next requests itself, and hands it back to the I/O thread
// for whatever it cannot finish at once. Every request is answered, in order, whichever thread
// took it, and a stop still ends an idle connection at once.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>

#include "fakes/test_time.hpp"
#include "remote_api_fixture.hpp"

namespace remote_api_test {
namespace {

using namespace std::chrono_literals;

// One HTTP/1.1 connection kept open: raw bytes out, whole answers (by Content-Length) in.
class KeptConnection {
public:
  explicit KeptConnection(std::uint16_t port) {
    namespace asio = boost::asio;
    socket_.connect({asio::ip::make_address_v4("127.0.0.1"), port});
  }

  void send(std::string_view bytes) { boost::asio::write(socket_, boost::asio::buffer(bytes)); }

  // The next whole answer; none when the connection ends first or nothing comes in time.
  std::optional<HttpAnswer> answer() {
    const auto deadline = std::chrono::steady_clock::now() + fakes::scaled(20s);
    for (;;) {
      if (auto whole = take_answer())
        return whole;
      if (!receive_until(deadline))
        return std::nullopt;
    }
  }

  // Whether the server ends the connection within the time given, nothing more being sent.
  bool ends_within(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (receive_until(deadline)) {
    }
    return ended_;
  }

private:
  std::optional<HttpAnswer> take_answer() {
    const auto end = buffer_.find("\r\n\r\n");
    if (end == std::string::npos)
      return std::nullopt;
    std::size_t length = 0;
    if (const auto at = buffer_.find("Content-Length: "); at < end)
      length = std::stoul(buffer_.substr(at + 16));
    if (buffer_.size() < end + 4 + length)
      return std::nullopt;
    auto whole = parse_answer(buffer_.substr(0, end + 4 + length));
    buffer_.erase(0, end + 4 + length);
    return whole;
  }

  // Adds what arrives to the buffer; false once the connection ended or the deadline passed.
  bool receive_until(std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd entry{socket_.native_handle(), POLLIN, 0};
    if (left.count() <= 0 || ::poll(&entry, 1, static_cast<int>(left.count())) <= 0)
      return false;
    char chunk[16384];
    const ssize_t n = ::recv(socket_.native_handle(), chunk, sizeof chunk, 0);
    if (n <= 0) {
      ended_ = true;
      return false;
    }
    buffer_.append(chunk, static_cast<std::size_t>(n));
    return true;
  }

  boost::asio::io_context io_;
  boost::asio::ip::tcp::socket socket_{io_};
  std::string buffer_;
  bool ended_ = false;
};

struct KeptConnections : RemoteApiFixture {
  // A request that leaves the connection open.
  std::string request(const std::string& command, const std::string& extra_headers = {}) {
    const std::string body = R"({"command":")" + command + R"("})";
    return "POST /v1/invoke HTTP/1.1\r\nHost: " + host() + "\r\nAuthorization: Bearer " + token() +
           "\r\nContent-Type: application/json\r\n" + extra_headers +
           "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  }
  std::string health() { return "GET /v1/health HTTP/1.1\r\nHost: " + host() + "\r\n\r\n"; }
};

// get_remote_session_compat and get_projects run on the pool, sidefx_install_symbols_status on
// the connection's own thread (here refused for its missing argument): each follows one of the
// other kind, back to back, and then sent together.
TEST_F(KeptConnections, EveryRequestIsAnsweredInOrderWhicheverThreadTakesIt) {
  KeptConnection client(port);
  struct Expected {
    const char* command;
    int status;
  };
  for (int round = 0; round < 3; ++round) {
    for (const Expected& expected :
         {Expected{"get_remote_session_compat", 200},
          Expected{"sidefx_install_symbols_status", 400}, Expected{"get_projects", 200}}) {
      client.send(request(expected.command));
      const auto answer = client.answer();
      ASSERT_TRUE(answer) << expected.command;
      EXPECT_EQ(answer->status, expected.status) << expected.command << " " << answer->body;
    }
    client.send(health());
    const auto healthy = client.answer();
    ASSERT_TRUE(healthy);
    EXPECT_EQ(healthy->status, 200);
  }
  client.send(request("get_remote_session_compat") + request("nope") +
              request("sidefx_install_symbols_status"));
  const auto compat = client.answer();
  const auto refused = client.answer();
  const auto at_once = client.answer();
  ASSERT_TRUE(compat && refused && at_once);
  EXPECT_EQ(compat->body, "true");
  EXPECT_EQ(refused->status, 400);
  EXPECT_NE(refused->body.find("unknown or unsupported command 'nope'"), std::string::npos);
  EXPECT_NE(at_once->body.find("job_id"), std::string::npos) << at_once->body;
}

// What the pool thread cannot finish at once goes back to the I/O thread and is answered there:
// a header that arrives in parts, a body announced with "100-continue", a guard's refusal, and
// a request after a pause longer than the thread waits.
TEST_F(KeptConnections, RequestsThePoolThreadCannotFinishAreAnsweredAllTheSame) {
  KeptConnection client(port);
  const auto pooled = [&](const char* after) {
    client.send(request("get_remote_session_compat"));
    const auto answer = client.answer();
    ASSERT_TRUE(answer) << "after " << after;
    EXPECT_EQ(answer->body, "true");
  };

  pooled("the start");
  const std::string split = request("get_projects");
  client.send(split.substr(0, 20));
  std::this_thread::sleep_for(5ms); // the rest comes in a later packet
  client.send(split.substr(20));
  auto answer = client.answer();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 200) << answer->body;

  pooled("a request in parts");
  const std::string announced = request("get_remote_session_compat", "Expect: 100-continue\r\n");
  const auto body_at = announced.find("\r\n\r\n") + 4;
  client.send(announced.substr(0, body_at));
  const auto interim = client.answer();
  ASSERT_TRUE(interim);
  EXPECT_EQ(interim->status, 100);
  client.send(announced.substr(body_at));
  answer = client.answer();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->body, "true");

  pooled("100-continue");
  client.send("GET /v1/commands HTTP/1.1\r\nHost: " + host() + "\r\n\r\n");
  answer = client.answer();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 401);

  pooled("a refusal");
  std::this_thread::sleep_for(100ms); // longer than a pool thread waits for the next request
  pooled("a pause");
}

// The server knows the token in memory instead of reading it for each request: a regenerated
// token must still refuse the old one from the very next request, whichever thread takes it.
TEST_F(KeptConnections, ARegeneratedTokenRefusesTheOldOneFromTheNextRequestOn) {
  KeptConnection client(port);
  const std::string listing = "GET /v1/commands HTTP/1.1\r\nHost: " + host() +
                              "\r\nAuthorization: Bearer " + token() + "\r\n\r\n";
  const auto status_of = [&](const std::string& bytes) {
    client.send(bytes);
    const auto answer = client.answer();
    return answer ? answer->status : 0;
  };
  ASSERT_EQ(status_of(request("get_remote_session_compat")), 200);
  ASSERT_EQ(status_of(listing), 200);
  ASSERT_EQ(status_of(request("get_remote_session_compat")), 200);
  ASSERT_TRUE(desktop::commands::regenerate_remote_api_token({}));
  EXPECT_EQ(status_of(listing), 401) << "taken by the pool thread that served the last request";
  std::this_thread::sleep_for(100ms); // longer than a pool thread waits for the next request
  EXPECT_EQ(status_of(listing), 401) << "taken by the I/O thread";
  EXPECT_EQ(status_of(request("get_remote_session_compat")), 200) << "the new token";
}

// A handler the I/O thread never runs (the server's shutdown posted by the stop, a connection a
// pool thread hands back) holds the server; the runtime that holds such a handler is kept by
// the application, as in the program. Stopping the API and then the runtime before the I/O
// thread gets to them must still free the server, the application and the runtime.
TEST_F(KeptConnections, StoppingTheApiAndTheRuntimeFreesThemEvenWithHandlersNeverRun) {
  KeptConnection idle(port);
  KeptConnection served(port);
  served.send(request("get_remote_session_compat"));
  ASSERT_TRUE(served.answer());
  idle.send(health());
  ASSERT_TRUE(idle.answer());

  // The I/O thread held until the runtime stops it, so that nothing queued behind runs.
  auto& io = runtime->io_context();
  std::atomic<bool> holding = false;
  boost::asio::post(io, [&io, &holding] {
    holding = true;
    while (!io.stopped())
      std::this_thread::sleep_for(1ms);
  });
  while (!holding)
    std::this_thread::sleep_for(1ms);
  desktop::settings::stop_remote_api(app->handle());
  std::this_thread::sleep_for(50ms); // the served connection's pool thread hands it back
  runtime->shutdown();

  const std::weak_ptr<base::runtime::Runtime> ended = runtime;
  app.reset();
  runtime.reset();
  EXPECT_TRUE(ended.expired()) << "the runtime is kept by what it holds";
}

TEST_F(KeptConnections, AStopEndsAConnectionThatAPoolThreadServes) {
  KeptConnection client(port);
  client.send(request("get_remote_session_compat"));
  ASSERT_TRUE(client.answer());
  desktop::settings::stop_remote_api(app->handle());
  EXPECT_TRUE(client.ends_within(fakes::scaled(std::chrono::milliseconds(10'000))));
}

} // namespace
} // namespace remote_api_test
