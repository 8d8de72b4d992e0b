// Dev package links: a package's working folder that replaces the published package when a
// project (personal or team) is launched in dev mode.
#pragma once

#include <expected>
#include <string_view>
#include <vector>

#include "desktop/db/mod.hpp"
#include "desktop/records/package_links.hpp"

namespace desktop::db {

// Replaces an existing link of the same name and target, path and time included.
std::expected<DevPackage, AppError> insert_dev_package(Connection& db, std::string_view name,
                                                       std::string_view target_id,
                                                       std::string_view path);
// Newest first.
std::expected<std::vector<DevPackage>, AppError>
query_dev_packages_for_target(Connection& db, std::string_view target_id);
// By target id, newest first within a target.
std::expected<std::vector<DevPackage>, AppError> query_all_dev_packages(Connection& db);
std::expected<void, AppError> delete_dev_package_row(Connection& db, std::string_view name,
                                                     std::string_view target_id);

} // namespace desktop::db
