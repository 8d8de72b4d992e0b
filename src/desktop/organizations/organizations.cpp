#include "desktop/organizations/organizations.hpp"

#include "base/http/url_encode.hpp"
#include "desktop/api/json_response.hpp"
#include "desktop/api/path_segment.hpp"

namespace desktop::organizations {

std::expected<OrgListResult, AppError> org_list(const api::ApiClient& api) {
  auto answer = api::api_get<OrganizationsResponse>(api, "/v1/organizations");
  if (!answer)
    return std::unexpected(std::move(answer.error()));
  return split_organizations(std::move(answer->organizations));
}

std::expected<std::vector<OrgLibraryItem>, AppError> org_get_library(const api::ApiClient& api,
                                                                     std::string_view slug) {
  auto segment = api::path_segment(slug, "Organization slug");
  if (!segment)
    return std::unexpected(std::move(segment.error()));
  auto answer = api::api_get<OrgLibraryResponse>(api, "/v1/organizations/" + *segment + "/library");
  if (!answer)
    return std::unexpected(std::move(answer.error()));
  return std::move(answer->licenses);
}

std::string storage_path(const std::optional<std::string>& organization) {
  if (!organization)
    return "/v1/storage";
  // A query value, not a path segment: dots alone stay as they are.
  const std::string& value = *organization;
  const bool dots = value == "." || value == "..";
  return "/v1/storage?organization=" + (dots ? value : base::http::percent_encode_component(value));
}

std::expected<std::vector<Storage>, AppError>
list_storage(const api::ApiClient& api, const std::optional<std::string>& organization) {
  auto answer = api::api_get<StorageResponse>(api, storage_path(organization));
  if (!answer)
    return std::unexpected(std::move(answer.error()));
  return std::move(answer->storage);
}

} // namespace desktop::organizations
