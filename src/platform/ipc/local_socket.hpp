// Unix domain stream sockets between processes of the same user: a listener only its owner
// can reach, connections whose peer is checked, and whole-message reads and writes with a
// deadline.
#pragma once

#include "platform/unique_fd.hpp"

#include <chrono>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

namespace platform::ipc {

using Deadline = std::chrono::steady_clock::time_point;

// A listening socket that can be told to stop from another thread.
class LocalListener {
public:
  // Listens at `path` with mode 0600, replacing a socket file left there by an earlier run.
  // Something else at the path is an error (EEXIST).
  static std::expected<LocalListener, std::error_code> listen(const std::filesystem::path& path);
  // Takes over a socket that already listens at `path` (from `release`).
  static std::expected<LocalListener, std::error_code> adopt(UniqueFd socket,
                                                             std::filesystem::path path);
  // Gives up the listening socket, for another owner in this process.
  UniqueFd release() { return std::move(socket_); }

  // The next connection whose peer runs as this process's user; others are closed unread.
  // An invalid descriptor once `stop` was called.
  std::expected<UniqueFd, std::error_code> accept() const;
  // Ends a waiting or later `accept`. Any thread.
  void stop() const;
  // Removes the socket file.
  void remove_file() const;

private:
  LocalListener(UniqueFd socket, UniqueFd stop_read, UniqueFd stop_write,
                std::filesystem::path path)
      : socket_(std::move(socket)), stop_read_(std::move(stop_read)),
        stop_write_(std::move(stop_write)), path_(std::move(path)) {}
  UniqueFd socket_;
  UniqueFd stop_read_;
  UniqueFd stop_write_;
  std::filesystem::path path_;
};

std::expected<UniqueFd, std::error_code> connect_local(const std::filesystem::path& path);

// A listening socket at `path` for a server that answers many clients. The folder must be
// one only this user may enter; the socket file is made 0600 and the descriptor is
// close-on-exec. A socket file that nobody answers on (left by a server that has ended) is
// replaced; one that a live server answers on is left alone and the call fails with
// EADDRINUSE; anything else at the path fails with EEXIST.
std::expected<UniqueFd, std::error_code> listen_local_exclusive(const std::filesystem::path& path,
                                                                int backlog = 128);

// Whether the peer of a connected local socket runs as this process's user.
bool peer_is_current_user(int fd);
// The same against `user`, this process's user taken once (`current_user`) by a server that
// checks every connection.
bool peer_is_user(int fd, unsigned user);
unsigned current_user();

// For a server on an event loop, which learns that a socket is ready and must never wait on
// it: each call takes what is there at once. EAGAIN (`would_block`) means nothing is yet.

// The next connection waiting at a listening socket: non-blocking and close-on-exec from its
// first moment.
std::expected<UniqueFd, std::error_code> accept_waiting(int listener);
// The bytes already received, up to `into`'s size: their count, 0 when the peer has ended.
std::expected<std::size_t, std::error_code> receive_waiting(int fd, std::span<char> into);
// As much of `data` as the socket takes at once: the count sent. Never raises a broken-pipe
// signal.
std::expected<std::size_t, std::error_code> send_waiting(int fd, std::string_view data);

// Whether a failure of the calls above only means "not yet".
bool is_would_block(const std::error_code& error);

// Writes all of `data`.
std::expected<void, std::error_code> send_all(int fd, std::string_view data, Deadline deadline);

// Reads until the peer stops sending; more than `max_bytes` is an error (EMSGSIZE).
std::expected<std::string, std::error_code> receive_all(int fd, std::size_t max_bytes,
                                                        Deadline deadline);

// Tells the peer that nothing more will be sent.
void finish_sending(int fd);

} // namespace platform::ipc
