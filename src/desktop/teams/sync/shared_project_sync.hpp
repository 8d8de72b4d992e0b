// The full, on-demand sync of one organization's team projects into the shared-project cache:
// every project the user can see is fetched and written, the organization's rows the service
// no longer returns are removed, and the organization's cached set comes back.
#pragma once

#include <expected>
#include <string_view>

#include "desktop/api/api_client.hpp"
#include "desktop/records/app_error.hpp"
#include "desktop/teams/sync/sync_types.hpp"

namespace desktop::teams::sync {

// `updatedIds` are the fetched ids that were not cached or whose cached version differed before
// this sync wrote anything, in the service's order. Rows of other organizations are left alone.
std::expected<SyncResult, AppError> sync_shared_projects(const api::ApiClient& api,
                                                         std::string_view org_slug);

} // namespace desktop::teams::sync
