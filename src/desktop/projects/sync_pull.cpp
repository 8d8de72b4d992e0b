#include "desktop/projects/sync_pull.hpp"

#include <fmt/format.h>

#include "base/log/log.hpp"
#include "desktop/api/credentials_store.hpp"
#include "desktop/api/json_response.hpp"
#include "desktop/db/projects.hpp"
#include "desktop/projects/crud.hpp"
#include "desktop/projects/remote_deletes.hpp"
#include "desktop/records/api_project.hpp"

namespace desktop::projects {
namespace {

std::vector<std::string> page_ids(const ApiProjectListResponse& page) {
  std::vector<std::string> ids;
  ids.reserve(page.projects.size());
  for (const auto& project : page.projects)
    ids.push_back(project.id);
  return ids;
}

} // namespace

std::expected<std::vector<Project>, AppError> sync_pull_projects(const api::ApiClient& api) {
  auto credentials = api::require_credentials();
  if (!credentials)
    return std::unexpected(std::move(credentials.error()));
  const std::string user_id = credentials->user.id;
  {
    auto db = db::open_db();
    if (!db)
      return std::unexpected(std::move(db.error()));
    if (auto claimed = db::db_claim_unowned_projects(*db, user_id); !claimed)
      return std::unexpected(std::move(claimed.error()));
  }
  auto still_failing = retry_deferred_remote_deletes(api, user_id);
  if (!still_failing)
    return std::unexpected(std::move(still_failing.error()));

  auto db = db::open_db();
  if (!db)
    return std::unexpected(std::move(db.error()));
  std::vector<std::string> previous_ids;
  for (std::size_t page = 1;; ++page) {
    auto answer = api::api_get<ApiProjectListResponse>(
        api, fmt::format("/v1/user/projects?page={}&limit={}", page, kPullPageSize));
    if (!answer)
      return std::unexpected(std::move(answer.error()));
    for (const auto& project : answer->projects) {
      if (still_failing->contains(project.id))
        continue;
      if (auto merged = db::merge_pulled_project(*db, project, user_id); !merged)
        return std::unexpected(std::move(merged.error()));
    }

    if (answer->total_pages) {
      if (static_cast<std::int64_t>(page) >= *answer->total_pages)
        break;
    } else {
      if (answer->projects.size() < kPullPageSize)
        break;
      // A service that ignores `page` answers the same page again: everything is merged.
      auto ids = page_ids(*answer);
      if (ids == previous_ids) {
        base::log::warn(kSyncTarget,
                        "sync_pull: page {} repeats the previous page; the service seems to "
                        "ignore paging, so the pull stops here",
                        page);
        break;
      }
      previous_ids = std::move(ids);
    }
    if (page >= kPullPageLimit) {
      base::log::warn(kSyncTarget,
                      "sync_pull: stopped after {} pages; the service keeps "
                      "announcing more",
                      kPullPageLimit);
      break;
    }
  }
  return get_projects();
}

} // namespace desktop::projects
