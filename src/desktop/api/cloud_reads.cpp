#include "desktop/api/cloud_reads.hpp"

#include "base/http/url_encode.hpp"
#include "desktop/api/json_response.hpp"
#include "desktop/api/shared_rules.hpp"
#include "platform/host.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace desktop::api {

using base::http::percent_encode_component;

std::string org_team_projects_path(std::string_view org_slug) {
  return fmt::format("/v1/organizations/{}/teams/my-projects", percent_encode_component(org_slug));
}

std::expected<ProjectVersionsResponse, AppError> fetch_project_versions(const ApiClient& api,
                                                                        std::string_view org_slug) {
  return api_get<ProjectVersionsResponse>(api, org_team_projects_path(org_slug) + "/versions");
}

std::expected<TeamProjectsResponse, AppError> fetch_team_projects(const ApiClient& api,
                                                                  std::string_view path) {
  return api_get<TeamProjectsResponse>(api, path);
}

std::string organization_query(const std::optional<std::string>& organization) {
  const auto slug = api::non_personal_org(organization);
  return slug ? "&organization=" + percent_encode_component(*slug) : std::string();
}

std::string sidefx_download_path(std::string_view product, std::string_view version,
                                 std::string_view build,
                                 const std::optional<std::string>& organization) {
  return sidefx_download_path(product, version, build, platform::host().sidefx_build_platform,
                              organization);
}

std::string sidefx_download_path(std::string_view product, std::string_view version,
                                 std::string_view build, std::string_view platform,
                                 const std::optional<std::string>& organization) {
  return fmt::format("/v1/houdini/download-url?product={}&version={}&build={}&platform={}{}",
                     percent_encode_component(product), percent_encode_component(version),
                     percent_encode_component(build), percent_encode_component(platform),
                     organization_query(organization));
}

std::string sidefx_builds_path(const std::optional<std::string>& version,
                               std::optional<bool> only_production,
                               const std::optional<std::string>& organization) {
  std::string path = "/v1/houdini/builds?platform=" +
                     percent_encode_component(platform::host().sidefx_build_platform);
  if (version)
    path += "&version=" + percent_encode_component(*version);
  if (only_production == false)
    path += "&only_production=false";
  return path + organization_query(organization);
}

std::string sidefx_prepare_builds_path(std::string_view houdini_version,
                                       const std::optional<std::string>& organization) {
  std::string_view series = houdini_version;
  if (const auto first = houdini_version.find('.'); first != std::string_view::npos) {
    if (const auto second = houdini_version.find('.', first + 1); second != std::string_view::npos)
      series = houdini_version.substr(0, second);
  }
  return fmt::format("/v1/houdini/builds?platform={}&version={}&only_production=false{}",
                     percent_encode_component(platform::host().sidefx_build_platform),
                     percent_encode_component(series), organization_query(organization));
}

std::expected<SideFxDownloadInfo, AppError> fetch_sidefx_download_info(const ApiClient& api,
                                                                       std::string_view path) {
  return api_get<SideFxDownloadInfo>(api, path);
}

std::expected<SideFxBuildsResponse, AppError> fetch_sidefx_builds(const ApiClient& api,
                                                                  std::string_view path) {
  return api_get<SideFxBuildsResponse>(api, path);
}

std::expected<nlohmann::json, AppError> send_authed_json_value(const ApiClient& api,
                                                               std::string_view path,
                                                               const nlohmann::ordered_json& body) {
  auto answer = send_authed_json(api, Method::Post, path, body);
  if (!answer)
    return std::unexpected(std::move(answer.error()));
  return read_json_response<nlohmann::json>(*answer, Method::Post, path);
}

std::expected<TeamProject, AppError>
read_team_project_response(const api::HttpAnswer& answer, Method method, std::string_view path) {
  return read_json_response<TeamProject>(answer, method, path);
}

std::expected<Team, AppError> read_team_response(const api::HttpAnswer& answer, Method method,
                                                 std::string_view path) {
  return read_json_response<Team>(answer, method, path);
}

} // namespace desktop::api
