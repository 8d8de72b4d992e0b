#include "platform/process/process_id.hpp"

#include <unistd.h>

namespace platform {

std::uint64_t current_process_id() {
  return static_cast<std::uint64_t>(::getpid());
}

} // namespace platform
