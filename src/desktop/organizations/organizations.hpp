// The signed-in user's organizations, an organization's package library and the upload
// storages, each read from the cloud service as it answers; nothing is kept locally.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "desktop/api/api_client.hpp"
#include "desktop/records/app_error.hpp"
#include "desktop/records/organizations.hpp"
#include "desktop/records/user.hpp"

namespace desktop::organizations {

// GET /v1/organizations, the personal organization set apart by its `isPersonal` flag.
std::expected<OrgListResult, AppError> org_list(const api::ApiClient& api);

// GET /v1/organizations/{slug}/library.
std::expected<std::vector<OrgLibraryItem>, AppError> org_get_library(const api::ApiClient& api,
                                                                     std::string_view slug);

// "/v1/storage" without an organization; with one (an empty one too), the organization as the
// percent-encoded value of "?organization=".
std::string storage_path(const std::optional<std::string>& organization);
// GET of storage_path.
std::expected<std::vector<Storage>, AppError>
list_storage(const api::ApiClient& api, const std::optional<std::string>& organization);

} // namespace desktop::organizations
