#include "platform/os_error.hpp"

namespace platform {

std::string os_error_text(const std::error_code& error) {
  return error.message();
}

std::string os_error_text(int os_error) {
  return os_error_text(std::error_code(os_error, std::system_category()));
}

} // namespace platform
