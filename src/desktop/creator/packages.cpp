#include "desktop/creator/packages.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/http/url_encode.hpp"
#include "base/log/log.hpp"
#include "desktop/api/json_response.hpp"
#include "desktop/creator/cloud_calls.hpp"

namespace desktop::creator {
namespace {

constexpr std::string_view kTarget = "brackenfold_desktop_lib::commands::creator::packages";
constexpr std::int64_t kPageSize = 100;

std::string page_path(const std::optional<std::string>& organization, std::int64_t page) {
  if (!organization)
    return fmt::format("/v1/creator/packages?page={}&limit={}", page, kPageSize);
  return fmt::format("/v1/creator/packages?organization={}&page={}&limit={}",
                     base::http::percent_encode_component(*organization), page, kPageSize);
}

bool another_page(const CreatorPackagesResponse& answer, std::int64_t page) {
  if (answer.total_pages)
    return page < *answer.total_pages;
  return static_cast<std::int64_t>(answer.packages.size()) >= kPageSize;
}

} // namespace

std::expected<std::vector<CreatorPackage>, AppError>
fetch_creator_packages(const api::ApiClient& api, const std::optional<std::string>& organization,
                       std::int64_t page_cap) {
  std::vector<CreatorPackage> packages;
  for (std::int64_t page = 1;; ++page) {
    auto answer = api::api_get<CreatorPackagesResponse>(api, page_path(organization, page));
    if (!answer)
      return std::unexpected(std::move(answer.error()));
    std::move(answer->packages.begin(), answer->packages.end(), std::back_inserter(packages));
    if (!another_page(*answer, page))
      return packages;
    // A service that never says "last page" must not keep the listing going for ever.
    if (page >= page_cap) {
      base::log::warn(kTarget, "Stopped listing creator packages after {} pages", page);
      return packages;
    }
  }
}

std::expected<CreatorPackage, AppError> create_package(const api::ApiClient& api,
                                                       const CreatePackageRequest& request) {
  base::log::info(kTarget, "Creating package: title={}, organization={}, short_len={}, rich_len={}",
                  request.title, debug_optional(request.organization),
                  request.short_description.value_or("").size(),
                  request.rich_description.value_or("").size());
  nlohmann::ordered_json body = {{"title", request.title}};
  if (request.short_description)
    body["shortDescription"] = *request.short_description;
  if (request.rich_description)
    body["richDescription"] = *request.rich_description;
  if (request.organization)
    body["organization"] = *request.organization;

  constexpr std::string_view kPath = "/v1/creator/packages";
  auto created = [&]() -> std::expected<CreatorPackage, AppError> {
    auto answer = api::send_authed_text(api, api::Method::Post, kPath, body.dump());
    if (!answer)
      return std::unexpected(std::move(answer.error()));
    return api::read_json_response<CreatorPackage>(*answer, api::Method::Post, kPath);
  }();
  if (!created) {
    base::log::error(kTarget, "Failed to create package '{}': {}", request.title,
                     debug_error(created.error()));
    return created;
  }
  base::log::info(kTarget, "Created package: {} ({})", created->title, created->path);
  return created;
}

} // namespace desktop::creator
