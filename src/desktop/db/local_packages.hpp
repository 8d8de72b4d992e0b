// Local package links: an unpublished package folder that a personal project loads on every
// launch.
#pragma once

#include <expected>
#include <string_view>
#include <vector>

#include "desktop/db/mod.hpp"
#include "desktop/records/package_links.hpp"

namespace desktop::db {

std::expected<LocalPackage, AppError> insert_local_package(Connection& db, std::string_view name,
                                                           std::string_view target_id,
                                                           std::string_view path);
// Newest first.
std::expected<std::vector<LocalPackage>, AppError>
query_local_packages_for_target(Connection& db, std::string_view target_id);
std::expected<void, AppError> delete_local_package_row(Connection& db, std::string_view name,
                                                       std::string_view target_id);

} // namespace desktop::db
