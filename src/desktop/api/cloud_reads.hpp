// The typed cloud reads that other command groups share: team-project lists and their version
// stamps, the SideFX download link and build catalogue with the paths that ask for them, and
// a POST whose answer may be any JSON value.
#pragma once

#include "desktop/api/api_client.hpp"
#include "desktop/api/http.hpp"
#include "desktop/records/app_error.hpp"
#include "desktop/records/sidefx_build.hpp"
#include "desktop/records/sidefx_download.hpp"
#include "desktop/records/team_project.hpp"
#include "desktop/records/teams.hpp"

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace desktop::api {

inline constexpr std::string_view kUserTeamProjectsPath = "/v1/user/team-projects";

// /v1/organizations/{slug}/teams/my-projects, the slug percent-encoded.
std::string org_team_projects_path(std::string_view org_slug);

// GET /v1/organizations/{slug}/teams/my-projects/versions.
std::expected<ProjectVersionsResponse, AppError> fetch_project_versions(const ApiClient& api,
                                                                        std::string_view org_slug);

// GET of `path`: org_team_projects_path(...) or kUserTeamProjectsPath.
std::expected<TeamProjectsResponse, AppError> fetch_team_projects(const ApiClient& api,
                                                                  std::string_view path);

// "&organization={}" for an organization that is neither empty nor "personal", else "".
std::string organization_query(const std::optional<std::string>& organization);

// /v1/houdini/download-url?product=..&version=..&build=..&platform=<this host's SideFX id>,
// each value percent-encoded, followed by the organization part.
std::string sidefx_download_path(std::string_view product, std::string_view version,
                                 std::string_view build,
                                 const std::optional<std::string>& organization);
// The same for the SideFX platform id `platform`.
std::string sidefx_download_path(std::string_view product, std::string_view version,
                                 std::string_view build, std::string_view platform,
                                 const std::optional<std::string>& organization);

// /v1/houdini/builds?platform=..[&version=..][&only_production=false] and the organization
// part; only_production=false is added only when `only_production` is given as false.
std::string sidefx_builds_path(const std::optional<std::string>& version,
                               std::optional<bool> only_production,
                               const std::optional<std::string>& organization);

// The catalogue a project's preparation asks for: its Houdini version cut to major.minor,
// every release kind, and the organization part.
std::string sidefx_prepare_builds_path(std::string_view houdini_version,
                                       const std::optional<std::string>& organization);

std::expected<SideFxDownloadInfo, AppError> fetch_sidefx_download_info(const ApiClient& api,
                                                                       std::string_view path);
std::expected<SideFxBuildsResponse, AppError> fetch_sidefx_builds(const ApiClient& api,
                                                                  std::string_view path);

// POST of `body` to `path`, answered with any JSON value. The body goes out as built, its
// members in the order the caller put them.
std::expected<nlohmann::json, AppError> send_authed_json_value(const ApiClient& api,
                                                               std::string_view path,
                                                               const nlohmann::ordered_json& body);

// A created or updated team project.
std::expected<TeamProject, AppError>
read_team_project_response(const api::HttpAnswer& answer, Method method, std::string_view path);

// A created or updated team.
std::expected<Team, AppError> read_team_response(const api::HttpAnswer& answer, Method method,
                                                 std::string_view path);

} // namespace desktop::api
