// The Houdini package file a package archive carries at its top (`<name>.json`) as SideFX
// package hosting takes it: read from the archive with the README beside it, put into the
// canonical form (version and Houdini clauses), and checked for the keys hosting requires.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "desktop/records/app_error.hpp"

namespace desktop::creator::storage_sidefx {

struct ArchivePackageJson {
  nlohmann::json package_json;
  // README.md at the top, else `<name>/README.md`, else empty.
  std::string readme;
};

// package_error "Failed to read archive: {}" (not a zip), "Archive missing {}. Re-pack ...",
// "Failed to read {}: {}" or "Failed to parse {}: {}"; filesystem_error "Failed to read
// archive: {}" when the file cannot be opened.
std::expected<ArchivePackageJson, AppError>
read_archive_package_json(const std::filesystem::path& archive, std::string_view name);

// Rewrites `hpackage.version` as N(.N)* without trailing zero segments past the second, and the
// Houdini version clauses of `enable` as "houdini_version >= 'X.Y'".
std::expected<void, AppError> normalize_package_json(nlohmann::json& package_json,
                                                     std::string_view name);

std::expected<void, AppError> validate_package_json(const nlohmann::json& package_json,
                                                    std::string_view name);

struct VersionClause {
  std::string op; // ">=" or "<="
  std::string version;
};

// "houdini_version", blanks, ">=" or "<=", blanks, then the version between single quotes.
std::optional<VersionClause> parse_houdini_version_clause(std::string_view clause);
// "houdini_version {op} 'X.Y'" for a clause whose version is dotted digits; any other clause
// unchanged.
std::string normalize_houdini_version_clause(std::string_view clause);

// The strict minimum Houdini version X.Y an `enable` value declares, if any.
std::optional<std::string> enable_min_houdini_version(const nlohmann::json* enable);

// "PKG_" and the name upper-cased with '-' as '_'.
std::string package_root_variable(std::string_view name);

// The text value of `variable` in `env` (an object, or an array of objects searched in order),
// given as a string or as an object's string `value`.
std::optional<std::string> package_json_env_lookup(const nlohmann::json* env,
                                                   std::string_view variable);

} // namespace desktop::creator::storage_sidefx
