#include "desktop/projects/sync_push.hpp"

#include <algorithm>
#include <set>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "base/log/log.hpp"
#include "desktop/api/credentials_store.hpp"
#include "desktop/api/json_response.hpp"
#include "desktop/db/project_push_marks.hpp"
#include "desktop/db/projects.hpp"
#include "desktop/db/tombstones.hpp"
#include "desktop/projects/crud.hpp"
#include "desktop/projects/remote_deletes.hpp"

namespace desktop::projects {
namespace {

constexpr std::string_view kProjectsPath = "/v1/user/projects";

std::vector<std::string> ids_of(const std::vector<Project>& rows) {
  std::vector<std::string> ids;
  ids.reserve(rows.size());
  for (const auto& row : rows)
    ids.push_back(row.id);
  return ids;
}

// Deletes on the service the rows no local project refers to any more since a rename gave its
// project a new remote id. Tombstones go first, so a failed delete comes back later.
std::expected<void, AppError>
retire_orphaned_remote_rows(const api::ApiClient& api, std::string_view user_id,
                            const std::vector<std::string>& previous) {
  std::vector<std::string> orphaned;
  {
    auto db = db::open_db();
    if (!db)
      return std::unexpected(std::move(db.error()));
    auto counted = db::count_remote_references(*db, previous);
    if (!counted)
      return std::unexpected(std::move(counted.error()));
    orphaned = std::move(*counted);
    for (const auto& id : orphaned) {
      if (auto recorded = db::record_remote_delete_tombstone(*db, id, user_id); !recorded)
        return recorded;
    }
  }
  for (const auto& id : orphaned) {
    base::log::info(kSyncTarget, "Retiring server project row {} orphaned by a rename", id);
    if (auto deleted = delete_remote_project(api, id); !deleted) {
      base::log::warn(kSyncTarget,
                      "Delete of renamed-away project row {} failed, queued for "
                      "retry: {}",
                      id, deleted.error().message);
      continue;
    }
    auto db = db::open_db();
    if (!db)
      return std::unexpected(std::move(db.error()));
    if (auto cleared = db::clear_remote_delete_tombstone(*db, id); !cleared)
      return cleared;
  }
  return {};
}

} // namespace

ApiProjectSyncItem project_to_push_record(const Project& project) {
  ApiProjectSyncItem item;
  item.name = project.name;
  item.description = project.description;
  item.houdini_version = project.houdini_version;
  item.platform = project.platform;
  item.houdini_path = project.houdini_path;
  item.scene_path = project.scene_path;
  item.hip_path = project.hip_path;
  item.env_vars = project.env_vars;
  item.env_var_methods = project.env_var_methods;
  if (!project.package_ids.empty())
    item.package_ids = project.package_ids;
  item.banner_url = project.banner_url;
  item.splash_url = project.splash_url;
  item.include_default_package = project.include_default_package;
  return item;
}

RemoteIdMatch match_remote_ids_to_local_projects(const std::vector<Project>& pushed,
                                                 const std::vector<ApiProject>& answered) {
  RemoteIdMatch match;
  std::set<std::string> taken;
  for (const auto& row : pushed) {
    const ApiProject* found = nullptr;
    if (row.remote_id && !taken.contains(*row.remote_id)) {
      auto it = std::find_if(answered.begin(), answered.end(),
                             [&](const ApiProject& p) { return p.id == *row.remote_id; });
      if (it != answered.end())
        found = &*it;
    }
    if (found == nullptr) {
      auto it = std::find_if(answered.begin(), answered.end(), [&](const ApiProject& p) {
        return p.name == row.name && !taken.contains(p.id);
      });
      if (it != answered.end())
        found = &*it;
    }
    if (found == nullptr) {
      match.unmatched.push_back(row.id);
      continue;
    }
    match.pairs.emplace_back(row.id, found->id);
    taken.insert(found->id);
  }
  return match;
}

std::expected<std::vector<Project>, AppError> sync_push_projects(const api::ApiClient& api) {
  auto credentials = api::require_credentials();
  if (!credentials)
    return std::unexpected(std::move(credentials.error()));
  const std::string user_id = credentials->user.id;
  if (auto retried = retry_deferred_remote_deletes(api, user_id); !retried)
    return std::unexpected(std::move(retried.error()));

  std::vector<Project> pushable;
  {
    auto db = db::open_db();
    if (!db)
      return std::unexpected(std::move(db.error()));
    if (auto claimed = db::db_claim_unowned_projects(*db, user_id); !claimed)
      return std::unexpected(std::move(claimed.error()));
    auto listed = db::list_unpushed_projects(*db, user_id);
    if (!listed)
      return std::unexpected(std::move(listed.error()));
    pushable = std::move(*listed);
  }
  if (pushable.empty()) {
    base::log::debug(kSyncTarget, "sync_push: nothing pushable, no request sent");
    return get_projects();
  }
  base::log::info(kSyncTarget, "sync_push: {} project(s) pushable: {}", pushable.size(),
                  fmt::join(ids_of(pushable), ", "));

  std::vector<std::string> previous_remote_ids;
  for (const auto& row : pushable)
    if (row.remote_id)
      previous_remote_ids.push_back(*row.remote_id);

  for (std::size_t start = 0; start < pushable.size(); start += kPushChunkSize) {
    const std::vector<Project> chunk(
        pushable.begin() + static_cast<std::ptrdiff_t>(start),
        pushable.begin() +
            static_cast<std::ptrdiff_t>(std::min(start + kPushChunkSize, pushable.size())));
    ApiProjectSyncRequest request;
    request.projects.reserve(chunk.size());
    for (const auto& row : chunk)
      request.projects.push_back(project_to_push_record(row));
    auto answer = api::api_put<ApiProjectSyncResponse>(api, kProjectsPath, request);
    if (!answer)
      return std::unexpected(std::move(answer.error()));

    auto db = db::open_db();
    if (!db)
      return std::unexpected(std::move(db.error()));
    const auto match = match_remote_ids_to_local_projects(chunk, answer->projects);
    for (const auto& [local_id, remote_id] : match.pairs) {
      const auto row = std::find_if(chunk.begin(), chunk.end(),
                                    [&](const Project& p) { return p.id == local_id; });
      if (auto marked = db::mark_project_pushed(*db, local_id, remote_id, row->updated_at); !marked)
        return std::unexpected(std::move(marked.error()));
    }
    if (!match.unmatched.empty()) {
      base::log::warn(kSyncTarget,
                      "sync_push: {} of {} pushed row(s) unmatched in the response and left "
                      "pending, so they will be re-sent: {}",
                      match.unmatched.size(), chunk.size(), fmt::join(match.unmatched, ", "));
    }
  }

  if (auto retired = retire_orphaned_remote_rows(api, user_id, previous_remote_ids); !retired)
    base::log::warn(kSyncTarget, "Retiring project rows orphaned by a rename failed: {}",
                    retired.error().message);
  return get_projects();
}

} // namespace desktop::projects
