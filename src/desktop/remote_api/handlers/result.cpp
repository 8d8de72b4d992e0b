#include "desktop/remote_api/handlers/result.hpp"

#include <fmt/format.h>

namespace desktop::remote_api {

AppError not_available(std::string_view command) {
  return AppError{ErrorCode::InternalError,
                  fmt::format("Command {} is not available in this build yet", command)};
}

} // namespace desktop::remote_api
