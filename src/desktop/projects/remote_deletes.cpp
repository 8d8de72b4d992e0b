#include "desktop/projects/remote_deletes.hpp"

#include "base/http/url_encode.hpp"
#include "base/log/log.hpp"
#include "desktop/api/authed_send.hpp"
#include "desktop/db/tombstones.hpp"

namespace desktop::projects {

std::expected<void, AppError> delete_remote_project(const api::ApiClient& api,
                                                    std::string_view remote_id) {
  auto deleted =
      api::api_delete(api, "/v1/user/projects/" + base::http::percent_encode_component(remote_id));
  if (!deleted && deleted.error().status != 404)
    return deleted;
  return {};
}

std::expected<std::set<std::string>, AppError>
retry_deferred_remote_deletes(const api::ApiClient& api, std::string_view user_id) {
  std::vector<std::string> pending;
  {
    auto db = db::open_db();
    if (!db)
      return std::unexpected(std::move(db.error()));
    auto listed = db::list_remote_delete_tombstones(*db, user_id);
    if (!listed)
      return std::unexpected(std::move(listed.error()));
    pending = std::move(*listed);
  }
  std::set<std::string> still_failing;
  for (const auto& remote_id : pending) {
    if (auto deleted = delete_remote_project(api, remote_id); !deleted) {
      base::log::warn(kSyncTarget, "Deferred delete of a synced project is still failing: {}",
                      deleted.error().message);
      still_failing.insert(remote_id);
      continue;
    }
    auto db = db::open_db();
    if (!db)
      return std::unexpected(std::move(db.error()));
    if (auto cleared = db::clear_remote_delete_tombstone(*db, remote_id); !cleared)
      return std::unexpected(std::move(cleared.error()));
  }
  return still_failing;
}

} // namespace desktop::projects
