// The published versions of a creator's package: register a packed and uploaded archive as a
// new version, list the versions, yank one (or take the yank back) and delete one.
#pragma once

#include <expected>
#include <string>
#include <vector>

#include "desktop/api/api_client.hpp"
#include "desktop/creator/creator_packages.hpp"
#include "desktop/records/app_error.hpp"

namespace desktop::creator {

// Registered as one universal build.
std::expected<void, AppError> register_version(const api::ApiClient& api,
                                               const RegisterVersionRequest& request);
// In the service's order, yanked versions included.
std::expected<std::vector<CreatorVersion>, AppError>
list_package_versions(const api::ApiClient& api, std::string_view package_path);
// `yank` false takes a yank back.
std::expected<void, AppError> yank_version(const api::ApiClient& api, std::string_view package_path,
                                           std::string_view version_id, bool yank);
std::expected<void, AppError> delete_version(const api::ApiClient& api,
                                             std::string_view package_path,
                                             std::string_view version_id);

} // namespace desktop::creator
