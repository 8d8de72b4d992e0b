// Which projects a package link may belong to: a dev-package override to any known project
// (personal, or a team project in the local cache), a local package to a personal project only.
#pragma once

#include <expected>
#include <filesystem>
#include <string_view>

#include "desktop/records/app_error.hpp"

namespace desktop::creator {

// validation_error "target_id must not be empty" (before the database is opened) or "Unknown
// dev-override target: {}"; database_error "Failed to verify project target: {}".
std::expected<void, AppError> ensure_dev_override_target(std::string_view target_id);

// The database opened first; validation_error "target_id must not be empty", the lookup's own
// error for an unknown id, or "Local packages are only supported on personal projects".
std::expected<void, AppError> ensure_personal_project_target(std::string_view target_id);

// The folder of an add: validation_error "Path does not exist: {}" or "Path is not a
// directory: {}", the path as given.
std::expected<void, AppError> check_link_folder(std::string_view path);

} // namespace desktop::creator
