// The creator's packages on the cloud service: every page of the personal or an organization's
// listing, and the creation of a package record.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "desktop/api/api_client.hpp"
#include "desktop/creator/creator_packages.hpp"
#include "desktop/records/app_error.hpp"

namespace desktop::creator {

// Pages requested at most by one listing; past it the listing stops with a warning.
inline constexpr std::int64_t kMaxListingPages = 1000;

// Every page of GET /v1/creator/packages (the organization's, when one is given), in page order.
// Another page follows while the page number is below the answer's `totalPages`, or, without
// one, while a page holds 100 packages or more, up to `page_cap` pages. The first failure ends
// the listing.
std::expected<std::vector<CreatorPackage>, AppError>
fetch_creator_packages(const api::ApiClient& api, const std::optional<std::string>& organization,
                       std::int64_t page_cap = kMaxListingPages);

std::expected<CreatorPackage, AppError> create_package(const api::ApiClient& api,
                                                       const CreatePackageRequest& request);

} // namespace desktop::creator
