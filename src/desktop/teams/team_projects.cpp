#include "desktop/teams/team_projects.hpp"

#include <nlohmann/json.hpp>

#include "base/log/log.hpp"
#include "desktop/api/cloud_reads.hpp"
#include "desktop/api/json_response.hpp"
#include "desktop/db/mod.hpp"
#include "desktop/db/sync_cache.hpp"
#include "desktop/teams/cache_mirror.hpp"
#include "desktop/teams/team_paths.hpp"

namespace desktop::teams {
namespace {

constexpr std::string_view kTarget = "brackenfold_desktop_lib::commands::teams";

using api::Method;

template <class Request>
std::expected<TeamProject, AppError>
send_team_project(const api::ApiClient& api, Method method, const std::string& path,
                  const Request& request, std::string_view org_slug, std::string_view team_slug,
                  std::string_view team_name, std::string_view label) {
  auto answer = api::send_authed_json(api, method, path, request);
  if (!answer)
    return std::unexpected(std::move(answer.error()));
  auto project = api::read_team_project_response(*answer, method, path);
  if (!project)
    return project;
  fill_team_project_team_fields(*project, team_slug, team_name);
  mirror_team_projects_to_cache({*project}, org_slug, label);
  return project;
}

// An answer that is not JSON fails; an empty one is a success, since nothing is read from it.
std::expected<void, AppError> accept_without_record(const api::HttpAnswer& answer, Method method,
                                                    std::string_view path) {
  auto text = api::detail::read_body_text(answer, method, path);
  if (!text)
    return std::unexpected(std::move(text.error()));
  if (text->find_first_not_of(" \t\r\n") == std::string::npos)
    return {};
  if (auto value = api::read_json_value_response(answer, method, path); !value)
    return std::unexpected(std::move(value.error()));
  return {};
}

void write_order_to_cache(const std::vector<std::string>& ordered_ids) {
  auto db = db::open_db();
  if (!db) {
    base::log::warn(kTarget, "team_reorder_projects: cache mirror skipped (db open): {}",
                    db.error().message);
    return;
  }
  if (auto written = db::write_cached_project_order(*db, ordered_ids); !written)
    base::log::warn(kTarget, "team_reorder_projects: cache mirror failed: {}",
                    written.error().message);
}

} // namespace

std::expected<TeamProject, AppError> team_create_project(const api::ApiClient& api,
                                                         std::string_view org_slug,
                                                         std::string_view team_slug,
                                                         std::string_view team_name,
                                                         const CreateTeamProjectRequest& request) {
  auto path = team_path(org_slug, team_slug);
  if (!path)
    return std::unexpected(std::move(path.error()));
  return send_team_project(api, Method::Post, *path + "/projects", request, org_slug, team_slug,
                           team_name, "team_create_project");
}

std::expected<TeamProject, AppError>
team_update_project(const api::ApiClient& api, std::string_view org_slug,
                    std::string_view team_slug, std::string_view team_name,
                    std::string_view project_id, const UpdateTeamProjectRequest& request) {
  auto path = team_project_path(org_slug, team_slug, project_id);
  if (!path)
    return std::unexpected(std::move(path.error()));
  return send_team_project(api, Method::Put, *path, request, org_slug, team_slug, team_name,
                           "team_update_project");
}

std::expected<void, AppError> team_reorder_projects(const api::ApiClient& api,
                                                    std::string_view org_slug,
                                                    std::string_view team_slug,
                                                    const std::vector<std::string>& ordered_ids) {
  auto path = team_path(org_slug, team_slug);
  if (!path)
    return std::unexpected(std::move(path.error()));
  *path += "/projects/reorder";
  const nlohmann::ordered_json body = {{"projectIds", ordered_ids}};
  auto answer = api::send_authed_json(api, Method::Post, *path, body);
  if (!answer)
    return std::unexpected(std::move(answer.error()));
  if (auto accepted = accept_without_record(*answer, Method::Post, *path); !accepted)
    return accepted;
  write_order_to_cache(ordered_ids);
  return {};
}

std::expected<void, AppError> team_delete_project(const api::ApiClient& api,
                                                  std::string_view org_slug,
                                                  std::string_view team_slug,
                                                  std::string_view project_id) {
  auto path = team_project_path(org_slug, team_slug, project_id);
  if (!path)
    return std::unexpected(std::move(path.error()));
  return api::api_delete(api, *path);
}

std::expected<std::vector<TeamProject>, AppError>
user_list_team_projects(const api::ApiClient& api) {
  auto answer = api::fetch_team_projects(api, api::kUserTeamProjectsPath);
  if (!answer)
    return std::unexpected(std::move(answer.error()));
  // One mirror per organization, in the order the organizations first appear; a project that
  // names no organization cannot be keyed and stays out of the cache.
  std::vector<std::pair<std::string, std::vector<TeamProject>>> by_org;
  for (const auto& project : answer->projects) {
    if (!project.organization_slug || project.organization_slug->empty())
      continue;
    auto group = std::find_if(by_org.begin(), by_org.end(), [&](const auto& entry) {
      return entry.first == *project.organization_slug;
    });
    if (group == by_org.end())
      group = by_org.insert(by_org.end(), {*project.organization_slug, {}});
    group->second.push_back(project);
  }
  for (const auto& [org_slug, projects] : by_org)
    mirror_team_projects_to_cache(projects, org_slug, "user_list_team_projects");
  return std::move(answer->projects);
}

} // namespace desktop::teams
