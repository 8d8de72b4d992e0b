// The messages with which failing operations of several command groups are labelled, each an
// AppError with its code and no status.
#pragma once

#include "desktop/records/app_error.hpp"

#include <filesystem>
#include <string_view>

namespace desktop::records {

// validation_error: a team project without a Houdini version.
AppError shared_project_without_houdini_version();
// package_error.
AppError script_without_command_for_os(std::string_view script, std::string_view package);
AppError script_not_found(std::string_view script, std::string_view package);
AppError failed_to_list_dependencies(std::string_view error);
// internal_error.
AppError failed_to_serialize_package_json(std::string_view error);
AppError failed_to_build_download_client(std::string_view error);
// filesystem_error.
AppError failed_to_create_downloads_dir(std::string_view error);
AppError failed_to_create_profiles_dir(const std::filesystem::path& dir, std::string_view error);

} // namespace desktop::records
