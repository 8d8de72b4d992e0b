// Delete tombstones: `meta` rows remembering server-side deletes of synced projects that are
// still to be done, keyed by remote id and holding the owning account's user id.
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/db/mod.hpp"

namespace desktop::db {

inline constexpr std::string_view kTombstonePrefix = "deleted_remote_project:";

std::expected<void, AppError> record_remote_delete_tombstone(Connection& db,
                                                             std::string_view remote_id,
                                                             std::string_view user_id);
std::expected<void, AppError> clear_remote_delete_tombstone(Connection& db,
                                                            std::string_view remote_id);
// The remote ids whose tombstone belongs to `user_id`.
std::expected<std::vector<std::string>, AppError>
list_remote_delete_tombstones(Connection& db, std::string_view user_id);

} // namespace desktop::db
