#include "platform/terminal.hpp"

#include <sys/ioctl.h>
#include <unistd.h>

namespace platform {
namespace {

int descriptor(StandardStream stream) {
  return stream == StandardStream::Out ? STDOUT_FILENO : STDERR_FILENO;
}

} // namespace

bool is_terminal(StandardStream stream) {
  return ::isatty(descriptor(stream)) == 1;
}

std::optional<int> terminal_columns(StandardStream stream) {
  winsize size{};
  if (::ioctl(descriptor(stream), TIOCGWINSZ, &size) != 0 || size.ws_col == 0)
    return std::nullopt;
  return static_cast<int>(size.ws_col);
}

} // namespace platform
