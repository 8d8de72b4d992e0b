#include "desktop/records/labelled_errors.hpp"

#include "base/text/utf8.hpp"

#include <fmt/core.h>

namespace desktop::records {

AppError shared_project_without_houdini_version() {
  return AppError{ErrorCode::ValidationError, "Shared project has no Houdini version set",
                  std::nullopt};
}

AppError script_without_command_for_os(std::string_view script, std::string_view package) {
  return AppError{
      ErrorCode::PackageError,
      fmt::format("Script '{}' in package '{}' has no command for the current OS", script, package),
      std::nullopt};
}

AppError script_not_found(std::string_view script, std::string_view package) {
  return AppError{ErrorCode::PackageError,
                  fmt::format("Script '{}' not found in package '{}'", script, package),
                  std::nullopt};
}

AppError failed_to_list_dependencies(std::string_view error) {
  return AppError{ErrorCode::PackageError, fmt::format("Failed to list dependencies: {}", error),
                  std::nullopt};
}

AppError failed_to_serialize_package_json(std::string_view error) {
  return AppError{ErrorCode::InternalError,
                  fmt::format("Failed to serialize package.json: {}", error), std::nullopt};
}

AppError failed_to_build_download_client(std::string_view error) {
  return AppError{ErrorCode::InternalError,
                  fmt::format("Failed to build download client: {}", error), std::nullopt};
}

AppError failed_to_create_downloads_dir(std::string_view error) {
  return AppError{ErrorCode::FilesystemError,
                  fmt::format("Failed to create downloads dir: {}", error), std::nullopt};
}

AppError failed_to_create_profiles_dir(const std::filesystem::path& dir, std::string_view error) {
  return AppError{ErrorCode::FilesystemError,
                  fmt::format("Failed to create profiles dir {}: {}",
                              base::text::path_to_utf8_lossy(dir), error),
                  std::nullopt};
}

} // namespace desktop::records
