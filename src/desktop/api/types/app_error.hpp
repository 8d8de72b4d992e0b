// The error every command returns to its caller: a code the front-end branches on, a message
// ready to show, and optionally the cloud response's status and typed details.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace desktop {

enum class ErrorCode {
  Unauthorized,
  ApiError,
  DatabaseError,
  FilesystemError,
  PackageError,
  HoudiniError,
  NetworkError,
  ValidationError,
  RateLimited,
  InternalError,
  PayloadTooLarge,
  SidefxNotLinked,
};

// The snake_case text of a code ("filesystem_error").
std::string_view error_code_name(ErrorCode code);

struct AppError {
  ErrorCode code;
  std::string message;
  std::optional<std::uint16_t> status;

  // The text form used wherever the error is logged or folded into another message.
  const std::string& to_string() const { return message; }
};

}  // namespace desktop
