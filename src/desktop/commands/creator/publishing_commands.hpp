// The creator's commands over the cloud service: their packages, the published versions of
// one, and the upload of a packed archive to a storage (with "upload-progress-event").
#pragma once

#include <expected>
#include <string>
#include <vector>

#include "desktop/context/command_context.hpp"
#include "desktop/creator/creator_packages.hpp"
#include "desktop/records/app_error.hpp"
#include "desktop/records/organizations.hpp"

namespace desktop::commands {

std::expected<std::vector<creator::CreatorPackage>, AppError>
creator_list_packages(const context::CommandContext& context);
std::expected<std::vector<creator::CreatorPackage>, AppError>
creator_list_org_packages(const context::CommandContext& context, std::string organization);
std::expected<creator::CreatorPackage, AppError>
creator_create_package(const context::CommandContext& context,
                       creator::CreatePackageRequest request);

std::expected<Unit, AppError> creator_register_version(const context::CommandContext& context,
                                                       creator::RegisterVersionRequest request);
std::expected<std::vector<creator::CreatorVersion>, AppError>
creator_list_package_versions(const context::CommandContext& context, std::string package_path);
std::expected<Unit, AppError> creator_yank_version(const context::CommandContext& context,
                                                   std::string package_path, std::string version_id,
                                                   bool yank);
std::expected<Unit, AppError> creator_delete_version(const context::CommandContext& context,
                                                     std::string package_path,
                                                     std::string version_id);

std::expected<UploadResult, AppError> upload_to_storage(const context::CommandContext& context,
                                                        std::string storage_id,
                                                        std::string archive_path,
                                                        std::string filename);
std::expected<UploadResult, AppError>
upload_to_sidefx_storage(const context::CommandContext& context, std::string storage_id,
                         std::string archive_path, std::string package_name);

} // namespace desktop::commands
