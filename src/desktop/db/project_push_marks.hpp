// Marking a personal project as pushed: the remote id the service answered, and the synced
// state only while the row still holds the content that was sent.
#pragma once

#include <expected>
#include <string_view>

#include "base/time/rfc3339.hpp"
#include "desktop/db/mod.hpp"

namespace desktop::db {

// Sets the row's remote id; turns it "synced" only when its updated_at is still `pushed_at`,
// so that an edit made while the push was under way goes up with the next push. An id without
// a row changes nothing. database_error "Failed to update sync status: {}".
std::expected<void, AppError> mark_project_pushed(Connection& db, std::string_view local_id,
                                                  std::string_view remote_id,
                                                  base::time::TimePoint pushed_at);

} // namespace desktop::db
