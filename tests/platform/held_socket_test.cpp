// A socket held by its descriptor: every byte of the pieces goes out in order when the socket
// is non-blocking and fills up, and a peer that has gone gives an error instead of a signal.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <random>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/ipc/held_socket.hpp"

namespace {

struct SocketPair {
  SocketPair() { EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends.data()), 0); }
  ~SocketPair() {
    for (int fd : ends)
      if (fd >= 0)
        ::close(fd);
  }
  std::array<int, 2> ends{-1, -1};
};

std::string noise(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& byte : bytes)
    byte = static_cast<char>(random());
  return bytes;
}

TEST(HeldSocket, SendsEveryPieceInOrderThroughAFullNonBlockingSocket) {
  SocketPair pair;
  const int small = 4096;
  ::setsockopt(pair.ends[0], SOL_SOCKET, SO_SNDBUF, &small, sizeof(small));
  ::fcntl(pair.ends[0], F_SETFL, ::fcntl(pair.ends[0], F_GETFL) | O_NONBLOCK);
  // An empty piece among them, and more pieces than one call takes.
  std::vector<std::string> texts{noise(70, 1), "", noise(3 << 20, 2)};
  for (unsigned i = 0; i < 10; ++i)
    texts.push_back(noise(1000 + i, 3 + i));
  std::vector<std::span<const char>> pieces(texts.begin(), texts.end());
  std::string expected;
  for (const auto& text : texts)
    expected += text;

  std::string received;
  std::thread reader([&] {
    std::array<char, 1500> chunk{};
    for (;;) {
      const ssize_t n = ::read(pair.ends[1], chunk.data(), chunk.size());
      if (n <= 0)
        return;
      received.append(chunk.data(), static_cast<std::size_t>(n));
    }
  });
  EXPECT_FALSE(platform::ipc::send_all(pair.ends[0], pieces));
  ::shutdown(pair.ends[0], SHUT_WR);
  reader.join();
  ASSERT_EQ(received.size(), expected.size());
  EXPECT_TRUE(received == expected);
}

TEST(HeldSocket, APeerThatHasGoneIsAnErrorNotASignal) {
  SocketPair pair;
  ::close(std::exchange(pair.ends[1], -1));
  const std::string text = "answer";
  const std::array<std::span<const char>, 1> pieces{std::span<const char>(text)};
  EXPECT_EQ(platform::ipc::send_all(pair.ends[0], pieces), std::errc::broken_pipe);
}

} // namespace
