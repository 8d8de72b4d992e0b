#include "platform/process/captured_output.hpp"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

namespace platform {

std::expected<CapturedOutput, std::error_code> wait_with_output(Child& child) {
  UniqueFd streams[2] = {child.take_stdout(), child.take_stderr()};
  CapturedOutput captured;
  std::string* sinks[2] = {&captured.out, &captured.err};
  char buffer[16 * 1024];
  for (;;) {
    pollfd fds[2];
    nfds_t count = 0;
    int which[2];
    for (int i = 0; i < 2; ++i) {
      if (!streams[i])
        continue;
      fds[count] = {streams[i].get(), POLLIN, 0};
      which[count++] = i;
    }
    if (count == 0)
      break;
    if (::poll(fds, count, -1) < 0) {
      if (errno == EINTR)
        continue;
      return std::unexpected(std::error_code(errno, std::generic_category()));
    }
    for (nfds_t k = 0; k < count; ++k) {
      if (fds[k].revents == 0)
        continue;
      const int i = which[k];
      const ssize_t n = ::read(streams[i].get(), buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        streams[i].reset(); // the end, or a pipe that cannot be read any more
      }
    }
  }
  auto status = child.wait();
  if (!status)
    return std::unexpected(status.error());
  captured.status = *status;
  return captured;
}

} // namespace platform
