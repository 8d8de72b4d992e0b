#include "desktop/creator/versions.hpp"

#include <nlohmann/json.hpp>

#include "base/http/url_encode.hpp"
#include "base/log/log.hpp"
#include "desktop/api/json_response.hpp"
#include "desktop/creator/cloud_calls.hpp"

namespace desktop::creator {
namespace {

constexpr std::string_view kTarget = "brackenfold_desktop_lib::commands::creator::versions";

std::string version_path(std::string_view package_path, std::string_view version_id) {
  return versions_path(package_path) + "/" + base::http::percent_encode_component(version_id);
}

// Sends and reads an answer whose content is dropped.
std::expected<void, AppError> send_change(const api::ApiClient& api, api::Method method,
                                          const std::string& path,
                                          const std::optional<std::string>& body) {
  auto answer =
      body ? api::send_authed_text(api, method, path, *body) : api::send_authed(api, method, path);
  if (!answer)
    return std::unexpected(std::move(answer.error()));
  return read_dropped_answer(*answer, method, path);
}

nlohmann::ordered_json registration_body(const RegisterVersionRequest& request) {
  nlohmann::ordered_json build = {{"platform", "universal"},
                                  {"archiveUrl", request.archive_url},
                                  {"fileSha256", request.sha256}};
  if (request.signature)
    build["fileSignature"] = *request.signature;
  if (request.key_id)
    build["signingKeyId"] = *request.key_id;
  nlohmann::ordered_json body = {{"versionNumber", request.version_number},
                                 {"builds", nlohmann::ordered_json::array({build})}};
  if (request.changelog)
    body["changelog"] = *request.changelog;
  if (request.houdini_min)
    body["houdiniMinVersion"] = *request.houdini_min;
  if (request.houdini_max)
    body["houdiniMaxVersion"] = *request.houdini_max;
  return body;
}

} // namespace

std::expected<void, AppError> register_version(const api::ApiClient& api,
                                               const RegisterVersionRequest& request) {
  base::log::info(kTarget,
                  "Registering version {} for package {}: archive_url={}, sha256={}, signed={}, "
                  "houdini={}..{}",
                  request.version_number, request.package_path, request.archive_url, request.sha256,
                  request.signature.has_value(), debug_optional(request.houdini_min),
                  debug_optional(request.houdini_max));
  auto sent = send_change(api, api::Method::Post, versions_path(request.package_path),
                          registration_body(request).dump());
  if (!sent) {
    base::log::error(kTarget, "Failed to register version {} for package {}: {}",
                     request.version_number, request.package_path, debug_error(sent.error()));
    return sent;
  }
  base::log::info(kTarget, "Registered version {} for package {}", request.version_number,
                  request.package_path);
  return {};
}

std::expected<std::vector<CreatorVersion>, AppError>
list_package_versions(const api::ApiClient& api, std::string_view package_path) {
  auto answer = api::api_get<CreatorVersionsResponse>(api, versions_path(package_path));
  if (!answer)
    return std::unexpected(std::move(answer.error()));
  return std::move(answer->versions);
}

std::expected<void, AppError> yank_version(const api::ApiClient& api, std::string_view package_path,
                                           std::string_view version_id, bool yank) {
  const nlohmann::ordered_json body = {{"isActive", !yank}};
  auto sent =
      send_change(api, api::Method::Patch, version_path(package_path, version_id), body.dump());
  if (!sent)
    return sent;
  base::log::info(kTarget, "{} version {} for package {}", yank ? "Yanked" : "Unyanked", version_id,
                  package_path);
  return {};
}

std::expected<void, AppError> delete_version(const api::ApiClient& api,
                                             std::string_view package_path,
                                             std::string_view version_id) {
  auto sent =
      send_change(api, api::Method::Delete, version_path(package_path, version_id), std::nullopt);
  if (!sent)
    return sent;
  base::log::info(kTarget, "Deleted version {} for package {}", version_id, package_path);
  return {};
}

} // namespace desktop::creator
