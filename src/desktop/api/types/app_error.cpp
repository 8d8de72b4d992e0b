#include "desktop/api/types/app_error.hpp"

namespace desktop {

std::string_view error_code_name(ErrorCode code) {
  switch (code) {
    case ErrorCode::Unauthorized: return "unauthorized";
    case ErrorCode::ApiError: return "api_error";
    case ErrorCode::DatabaseError: return "database_error";
    case ErrorCode::FilesystemError: return "filesystem_error";
    case ErrorCode::PackageError: return "package_error";
    case ErrorCode::HoudiniError: return "houdini_error";
    case ErrorCode::NetworkError: return "network_error";
    case ErrorCode::ValidationError: return "validation_error";
    case ErrorCode::RateLimited: return "rate_limited";
    case ErrorCode::InternalError: return "internal_error";
    case ErrorCode::PayloadTooLarge: return "payload_too_large";
    case ErrorCode::SidefxNotLinked: return "sidefx_not_linked";
  }
  return "internal_error";
}

}  // namespace desktop
