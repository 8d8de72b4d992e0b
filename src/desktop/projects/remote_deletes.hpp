// Deleting personal projects on the cloud service, and the tombstones that keep a delete that
// failed alive until a later push or pull gets it through.
#pragma once

#include <expected>
#include <set>
#include <string>
#include <string_view>

#include "desktop/api/api_client.hpp"
#include "desktop/records/app_error.hpp"

namespace desktop::projects {

inline constexpr std::string_view kSyncTarget = "brackenfold_desktop_lib::commands::project::sync";

// DELETE /v1/user/projects/{remote id}, the id encoded as one path segment; an answer 404
// counts as done.
std::expected<void, AppError> delete_remote_project(const api::ApiClient& api,
                                                    std::string_view remote_id);

// Retries the signed-in user's tombstones one at a time, clearing each that goes through; the
// ids whose delete still fails. A database failure ends the call.
std::expected<std::set<std::string>, AppError>
retry_deferred_remote_deletes(const api::ApiClient& api, std::string_view user_id);

} // namespace desktop::projects
