// The signed-in user's profile and package library, fetched from the cloud service as they
// are; nothing is stored.
#pragma once

#include "desktop/api/api_client.hpp"
#include "desktop/records/app_error.hpp"
#include "desktop/records/user.hpp"

#include <expected>
#include <vector>

namespace desktop::auth {

std::expected<FullUserProfile, AppError> user_get_profile(const api::ApiClient& api);

// The `licenses` of /v1/user/library, in the service's order.
std::expected<std::vector<UserLibraryItem>, AppError> user_get_library(const api::ApiClient& api);

} // namespace desktop::auth
