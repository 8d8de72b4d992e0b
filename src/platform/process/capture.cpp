#include "platform/process/capture.hpp"

#include "platform/os_error.hpp"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

std::string CaptureError::message() const {
  switch (kind) {
  case Kind::Spawn: return spawn.message();
  case Kind::Wait: return os_error_text(code);
  case Kind::TimedOut: return "the program did not finish in time";
  }
  return {};
}

std::expected<CapturedRun, CaptureError>
run_capture(SpawnOptions options, std::chrono::milliseconds timeout, std::size_t max_output) {
  options.in = Stdio::null();
  options.out = Stdio::pipe();
  options.err = Stdio::null();
  auto child = spawn(options);
  if (!child)
    return std::unexpected(CaptureError{CaptureError::Kind::Spawn, child.error(), {}});
  UniqueFd out = child->take_stdout();
  CapturedRun run;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  char buffer[4096];
  bool timed_out = false;
  while (out) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      timed_out = true;
      break;
    }
    pollfd p{out.get(), POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR)
      continue;
    if (ready <= 0) {
      timed_out = ready == 0;
      break;
    }
    const ssize_t n = ::read(out.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      break;
    const std::size_t room = max_output - std::min(max_output, run.output.size());
    run.output.append(buffer, std::min<std::size_t>(room, static_cast<std::size_t>(n)));
  }
  out.reset();
  if (timed_out) {
    (void)child->kill();
    (void)child->wait();
    return std::unexpected(CaptureError{CaptureError::Kind::TimedOut, {}, {}});
  }
  auto status = child->wait();
  if (!status)
    return std::unexpected(CaptureError{CaptureError::Kind::Wait, {}, status.error()});
  run.status = *status;
  return run;
}

} // namespace platform
