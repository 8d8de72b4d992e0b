#include "desktop/creator/link_targets.hpp"

#include "desktop/db/error.hpp"
#include "desktop/db/mod.hpp"
#include "desktop/db/project_target.hpp"

namespace desktop::creator {
namespace {

AppError validation_error(std::string message) {
  return AppError{ErrorCode::ValidationError, std::move(message), std::nullopt};
}

} // namespace

std::expected<void, AppError> ensure_dev_override_target(std::string_view target_id) {
  if (target_id.empty())
    return std::unexpected(validation_error("target_id must not be empty"));
  auto db = db::open_db();
  if (!db)
    return std::unexpected(std::move(db.error()));
  auto row = db->query_first("SELECT EXISTS (SELECT 1 FROM projects WHERE id = ?1) OR EXISTS "
                             "(SELECT 1 FROM shared_project_cache WHERE id = ?1)",
                             target_id);
  if (!row)
    return std::unexpected(
        db::db_error("Failed to verify project target: {}", row.error().message));
  const bool known = *row && (*row)->raw_int64(0) != 0;
  if (!known)
    return std::unexpected(
        validation_error("Unknown dev-override target: " + std::string(target_id)));
  return {};
}

std::expected<void, AppError> ensure_personal_project_target(std::string_view target_id) {
  auto db = db::open_db();
  if (!db)
    return std::unexpected(std::move(db.error()));
  if (target_id.empty())
    return std::unexpected(validation_error("target_id must not be empty"));
  auto target = db::project_target(*db, target_id);
  if (!target)
    return std::unexpected(std::move(target.error()));
  const Project* personal = target->personal();
  const bool organization =
      personal != nullptr && personal->organization_slug && !personal->organization_slug->empty();
  if (personal == nullptr || organization)
    return std::unexpected(
        validation_error("Local packages are only supported on personal projects"));
  return {};
}

std::expected<void, AppError> check_link_folder(std::string_view path) {
  std::error_code ec;
  const auto status = std::filesystem::status(std::filesystem::path(path), ec);
  if (ec || !std::filesystem::exists(status))
    return std::unexpected(validation_error("Path does not exist: " + std::string(path)));
  if (!std::filesystem::is_directory(status))
    return std::unexpected(validation_error("Path is not a directory: " + std::string(path)));
  return {};
}

} // namespace desktop::creator
