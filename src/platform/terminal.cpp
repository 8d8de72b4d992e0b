#include "platform/terminal.hpp"

#include <unistd.h>

namespace platform {

bool standard_output_is_terminal() {
  return ::isatty(STDOUT_FILENO) == 1;
}

} // namespace platform
