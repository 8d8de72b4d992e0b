#include "platform/ipc/local_socket.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform::ipc {
namespace {

std::error_code last_error() {
  return {errno, std::system_category()};
}

// A socket's address. A path longer than an address holds is reached through the descriptor
// of its folder ("/proc/self/fd/N/name"), which stays open in `folder` while it is used.
std::expected<sockaddr_un, std::error_code> address_of(const std::filesystem::path& path,
                                                       UniqueFd& folder) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::string text = path.native();
  if (text.size() >= sizeof(address.sun_path)) {
    folder.reset(::open(path.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folder)
      return std::unexpected(last_error());
    text = "/proc/self/fd/" + std::to_string(folder.get()) + "/" + path.filename().native();
    if (text.size() >= sizeof(address.sun_path))
      return std::unexpected(std::make_error_code(std::errc::filename_too_long));
  }
  std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
  return address;
}

// Waits until `fd` is ready for `events`; false when the deadline passed.
std::expected<bool, std::error_code> wait_ready(int fd, short events, Deadline deadline) {
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0)
      return false;
    pollfd p{fd, events, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
    if (ready > 0)
      return true;
    if (ready == 0)
      return false;
    if (errno != EINTR)
      return std::unexpected(last_error());
  }
}

} // namespace

std::expected<LocalListener, std::error_code>
LocalListener::listen(const std::filesystem::path& path) {
  UniqueFd folder;
  auto address = address_of(path, folder);
  if (!address)
    return std::unexpected(address.error());
  struct stat existing {};
  if (::lstat(path.c_str(), &existing) == 0) {
    if (!S_ISSOCK(existing.st_mode))
      return std::unexpected(std::make_error_code(std::errc::file_exists));
    ::unlink(path.c_str());
  }
  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd)
    return std::unexpected(last_error());
  // The socket file is created with the umask; narrow it first so no other user ever sees
  // it open.
  const mode_t old_mask = ::umask(0177);
  const int bound = ::bind(fd.get(), reinterpret_cast<sockaddr*>(&*address), sizeof(*address));
  const int bind_errno = errno;
  ::umask(old_mask);
  if (bound != 0)
    return std::unexpected(std::error_code(bind_errno, std::system_category()));
  if (::listen(fd.get(), 16) != 0)
    return std::unexpected(last_error());
  return adopt(std::move(fd), path);
}

std::expected<LocalListener, std::error_code> LocalListener::adopt(UniqueFd socket,
                                                                   std::filesystem::path path) {
  int stop[2];
  if (::pipe2(stop, O_CLOEXEC) != 0)
    return std::unexpected(last_error());
  return LocalListener(std::move(socket), UniqueFd(stop[0]), UniqueFd(stop[1]), std::move(path));
}

void LocalListener::stop() const {
  (void)!::write(stop_write_.get(), "x", 1);
}

void LocalListener::remove_file() const {
  ::unlink(path_.c_str());
}

std::expected<UniqueFd, std::error_code> LocalListener::accept() const {
  const int listener = socket_.get();
  for (;;) {
    pollfd p[2] = {{listener, POLLIN, 0}, {stop_read_.get(), POLLIN, 0}};
    const int ready = ::poll(p, 2, -1);
    if (ready < 0) {
      if (errno == EINTR)
        continue;
      return std::unexpected(last_error());
    }
    if (p[1].revents != 0)
      return UniqueFd();
    if (p[0].revents == 0)
      continue;
    UniqueFd fd(::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC));
    if (!fd) {
      if (errno == EINTR || errno == ECONNABORTED || errno == EAGAIN)
        continue;
      return std::unexpected(last_error());
    }
    ucred peer{};
    socklen_t length = sizeof(peer);
    if (::getsockopt(fd.get(), SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 ||
        peer.uid != ::geteuid()) {
      continue;
    }
    return fd;
  }
}

std::expected<UniqueFd, std::error_code> connect_local(const std::filesystem::path& path) {
  UniqueFd folder;
  auto address = address_of(path, folder);
  if (!address)
    return std::unexpected(address.error());
  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd)
    return std::unexpected(last_error());
  while (::connect(fd.get(), reinterpret_cast<sockaddr*>(&*address), sizeof(*address)) != 0) {
    if (errno != EINTR)
      return std::unexpected(last_error());
  }
  return fd;
}

std::expected<void, std::error_code> send_all(int fd, std::string_view data, Deadline deadline) {
  while (!data.empty()) {
    auto ready = wait_ready(fd, POLLOUT, deadline);
    if (!ready)
      return std::unexpected(ready.error());
    if (!*ready)
      return std::unexpected(std::make_error_code(std::errc::timed_out));
    const ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN)
        continue;
      return std::unexpected(last_error());
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

std::expected<std::string, std::error_code> receive_all(int fd, std::size_t max_bytes,
                                                        Deadline deadline) {
  std::string received;
  char buffer[4096];
  for (;;) {
    auto ready = wait_ready(fd, POLLIN, deadline);
    if (!ready)
      return std::unexpected(ready.error());
    if (!*ready)
      return std::unexpected(std::make_error_code(std::errc::timed_out));
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN)
        continue;
      return std::unexpected(last_error());
    }
    if (n == 0)
      return received;
    if (received.size() + static_cast<std::size_t>(n) > max_bytes)
      return std::unexpected(std::make_error_code(std::errc::message_size));
    received.append(buffer, static_cast<std::size_t>(n));
  }
}

std::expected<UniqueFd, std::error_code> listen_local_exclusive(const std::filesystem::path& path,
                                                                int backlog) {
  UniqueFd folder;
  auto address = address_of(path, folder);
  if (!address)
    return std::unexpected(address.error());
  struct stat existing {};
  if (::lstat(path.c_str(), &existing) == 0) {
    if (!S_ISSOCK(existing.st_mode))
      return std::unexpected(std::make_error_code(std::errc::file_exists));
    // A server that answers still owns the name; only a dead socket file is taken over.
    if (connect_local(path))
      return std::unexpected(std::make_error_code(std::errc::address_in_use));
    ::unlink(path.c_str());
  }
  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd)
    return std::unexpected(last_error());
  if (::bind(fd.get(), reinterpret_cast<sockaddr*>(&*address), sizeof(*address)) != 0)
    return std::unexpected(last_error());
  // The folder keeps others out meanwhile; the mode is narrowed before anyone is accepted.
  if (::chmod(path.c_str(), 0600) != 0 || ::listen(fd.get(), backlog) != 0) {
    const auto error = last_error();
    ::unlink(path.c_str());
    return std::unexpected(error);
  }
  return fd;
}

bool peer_is_current_user(int fd) {
  return peer_is_user(fd, current_user());
}

bool peer_is_user(int fd, unsigned user) {
  ucred peer{};
  socklen_t length = sizeof(peer);
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == user;
}

unsigned current_user() {
  return ::geteuid();
}

std::expected<UniqueFd, std::error_code> accept_waiting(int listener) {
  for (;;) {
    UniqueFd fd(::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
    if (fd)
      return fd;
    if (errno != EINTR)
      return std::unexpected(last_error());
  }
}

std::expected<std::size_t, std::error_code> receive_waiting(int fd, std::span<char> into) {
  for (;;) {
    const ssize_t n = ::recv(fd, into.data(), into.size(), MSG_DONTWAIT);
    if (n >= 0)
      return static_cast<std::size_t>(n);
    if (errno != EINTR)
      return std::unexpected(last_error());
  }
}

std::expected<std::size_t, std::error_code> send_waiting(int fd, std::string_view data) {
  for (;;) {
    const ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n >= 0)
      return static_cast<std::size_t>(n);
    if (errno != EINTR)
      return std::unexpected(last_error());
  }
}

bool is_would_block(const std::error_code& error) {
  return error == std::errc::resource_unavailable_try_again ||
         error == std::errc::operation_would_block;
}

void finish_sending(int fd) {
  ::shutdown(fd, SHUT_WR);
}

} // namespace platform::ipc
