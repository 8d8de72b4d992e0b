// The client's own HTTP on its kept connections, against a peer that scripts each answer byte
// for byte: what the API's server may do between and during calls that a well-behaved answer
// never shows.
#include "programs/remote_client/remote_client.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "fakes/test_time.hpp"

namespace programs::remote_client {
namespace {

// A loopback listener that serves one connection at a time: it reads each request whole and
// answers it with the next scripted reply (nothing at all when the reply is empty), then keeps
// the connection or closes it as the reply says.
class ScriptedPeer {
public:
  struct Reply {
    std::string bytes;
    bool close = false;
  };

  explicit ScriptedPeer(std::deque<Reply> replies) : replies_(std::move(replies)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 4) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      ADD_FAILURE() << "no listener";
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~ScriptedPeer() {
    ::shutdown(listener_, SHUT_RDWR);
    thread_.join();
    ::close(listener_);
  }

  std::uint16_t port() const { return port_; }
  int connections() const {
    std::scoped_lock guard(lock_);
    return connections_;
  }
  int requests() const {
    std::scoped_lock guard(lock_);
    return requests_;
  }
  // Waits until the peer has closed `count` connections.
  bool closed(int count) {
    std::unique_lock guard(lock_);
    return changed_.wait_for(guard, fakes::scaled(std::chrono::seconds(10)),
                             [&] { return closed_ >= count; });
  }

private:
  void serve() {
    for (;;) {
      const int connection = ::accept(listener_, nullptr, nullptr);
      if (connection < 0)
        return;
      {
        std::scoped_lock guard(lock_);
        ++connections_;
      }
      while (answer_one(connection)) {
      }
      ::close(connection);
      std::scoped_lock guard(lock_);
      ++closed_;
      changed_.notify_all();
    }
  }

  // Reads a request and answers it: whether the connection stays open.
  bool answer_one(int connection) {
    std::string request;
    std::size_t head_end = std::string::npos;
    std::size_t length = 0;
    char chunk[4096];
    while (head_end == std::string::npos || request.size() < head_end + 4 + length) {
      const ssize_t n = ::read(connection, chunk, sizeof chunk);
      if (n <= 0)
        return false;
      request.append(chunk, static_cast<std::size_t>(n));
      if (head_end == std::string::npos &&
          (head_end = request.find("\r\n\r\n")) != std::string::npos) {
        if (const auto at = request.find("Content-Length: "); at < head_end)
          length = std::stoul(request.substr(at + 16));
      }
    }
    Reply reply;
    {
      std::scoped_lock guard(lock_);
      ++requests_;
      if (replies_.empty())
        return false;
      reply = std::move(replies_.front());
      replies_.pop_front();
    }
    if (!reply.bytes.empty() && ::write(connection, reply.bytes.data(), reply.bytes.size()) < 0)
      return false;
    return !reply.close;
  }

  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::thread thread_;
  mutable std::mutex lock_;
  std::condition_variable changed_;
  std::deque<Reply> replies_; // guarded by lock_
  int connections_ = 0;       // guarded by lock_
  int requests_ = 0;          // guarded by lock_
  int closed_ = 0;            // guarded by lock_
};

std::string json_answer(std::string_view body) {
  return fmt::format("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
                     "{}\r\n\r\n{}",
                     body.size(), body);
}

TEST(LoopbackHttpTest, KeptConnectionsTheServerClosedAreReplacedAndCutAnswersFail) {
  ScriptedPeer peer({
      // A chunked answer, after which the peer closes the connection while it is idle.
      {"HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n"
       "3\r\n[1,\r\n4\r\n2,3]\r\n0\r\n\r\n",
       true},
      {json_answer(R"({"a":1})")},
      // The next request on the kept connection meets its end: sent again on a new one.
      {"", true},
      {json_answer("{}")},
      // An answer cut short on a kept connection: no second try, the bytes came.
      {"HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 10\r\n\r\n[1", true},
      // A new connection closed without a word: no second try either.
      {"", true},
  });
  RemoteClient client(FoundToken{"secret", std::nullopt}, peer.port());
  EXPECT_EQ(client.invoke("a", "").value_or("failed"), "[1,2,3]");
  ASSERT_TRUE(peer.closed(1));
  EXPECT_EQ(client.invoke("b", "").value_or("failed"), R"({"a":1})");
  EXPECT_EQ(peer.requests(), 2) << "a request went out on the closed connection";
  EXPECT_EQ(client.invoke("c", "").value_or("failed"), "{}");
  EXPECT_EQ(peer.connections(), 3);
  EXPECT_EQ(peer.requests(), 4);

  const auto cut = client.invoke("d", "");
  ASSERT_FALSE(cut);
  ASSERT_TRUE(cut.error().is<TransportFailed>()) << cut.error().message();
  EXPECT_EQ(cut.error().message(),
            fmt::format("Could not talk to Brackenfold on 127.0.0.1:{}: the connection closed "
                        "before the whole answer came",
                        peer.port()));
  const auto silent = client.invoke("e", "");
  ASSERT_FALSE(silent);
  EXPECT_EQ(silent.error().message(),
            fmt::format("Could not talk to Brackenfold on 127.0.0.1:{}: the connection closed "
                        "before an answer came",
                        peer.port()));
  EXPECT_EQ(peer.requests(), 6);
  EXPECT_EQ(peer.connections(), 4);
}

TEST(LoopbackHttpTest, ATokenThatWouldEndItsHeaderLineIsNeverSent) {
  ScriptedPeer peer({});
  RemoteClient client(FoundToken{"secret\r\nX-Injected: 1", std::nullopt}, peer.port());
  const auto answer = client.commands();
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error().message(),
            fmt::format("Could not talk to Brackenfold on 127.0.0.1:{}: the header Authorization "
                        "has a name or value that cannot be sent",
                        peer.port()));
  EXPECT_EQ(peer.connections(), 0);
}

TEST(LoopbackHttpTest, CancellingGivesUpOnAnAnswerThatDoesNotCome) {
  // The peer reads the request and never answers.
  ScriptedPeer peer({{"HTTP/1.1 200 OK\r\n"}});
  RemoteClient client(FoundToken{"secret", std::nullopt}, peer.port());
  std::atomic<bool> cancel{false};
  std::thread canceller([&] {
    while (peer.requests() == 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    cancel = true;
  });
  const auto answer = client.invoke("hold", "", &cancel);
  canceller.join();
  ASSERT_FALSE(answer);
  EXPECT_TRUE(answer.error().is<Cancelled>()) << answer.error().message();
}

} // namespace
} // namespace programs::remote_client
