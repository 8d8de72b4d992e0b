#include "desktop/commands/creator/package_links.hpp"

#include <fmt/format.h>

#include "desktop/commands/creator/link_targets.hpp"
#include "desktop/commands/creator/local_package_manifest.hpp"
#include "desktop/db/dev_packages.hpp"
#include "desktop/db/local_packages.hpp"
#include "platform/desktop/shell_open.hpp"

namespace desktop::commands {
namespace {

AppError validation_error(std::string message) {
  return AppError{ErrorCode::ValidationError, std::move(message), std::nullopt};
}

// Shows a linked folder; the path comes from the link table, never from the caller. A path
// that would read as an option of the opener is made absolute first.
std::expected<Unit, AppError> show_folder(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  if (ec || !std::filesystem::is_directory(absolute, ec))
    return std::unexpected(validation_error("Path does not exist: " + path));
  if (auto shown = platform::desktop::open_with_default_program(absolute.string()); !shown)
    return std::unexpected(AppError{ErrorCode::InternalError,
                                    "Failed to open folder: " + shown.error().message(),
                                    std::nullopt});
  return Unit{};
}

} // namespace

std::expected<DevPackage, AppError> add_dev_package(const CommandContext&, std::string name,
                                                    std::string path, std::string target_id) {
  if (auto checked = check_link_folder(path); !checked)
    return std::unexpected(std::move(checked.error()));
  if (auto target = ensure_dev_override_target(target_id); !target)
    return std::unexpected(std::move(target.error()));
  auto db = db::open_db();
  if (!db)
    return std::unexpected(std::move(db.error()));
  return db::insert_dev_package(*db, name, target_id, path);
}

std::expected<std::vector<DevPackage>, AppError> list_dev_packages(const CommandContext&,
                                                                   std::string target_id) {
  if (auto target = ensure_dev_override_target(target_id); !target)
    return std::unexpected(std::move(target.error()));
  auto db = db::open_db();
  if (!db)
    return std::unexpected(std::move(db.error()));
  return db::query_dev_packages_for_target(*db, target_id);
}

std::expected<std::vector<DevPackage>, AppError> list_all_dev_packages(const CommandContext&) {
  auto db = db::open_db();
  if (!db)
    return std::unexpected(std::move(db.error()));
  return db::query_all_dev_packages(*db);
}

std::expected<Unit, AppError> remove_dev_package(const CommandContext&, std::string name,
                                                 std::string target_id) {
  if (auto target = ensure_dev_override_target(target_id); !target)
    return std::unexpected(std::move(target.error()));
  auto db = db::open_db();
  if (!db)
    return std::unexpected(std::move(db.error()));
  if (auto removed = db::delete_dev_package_row(*db, name, target_id); !removed)
    return std::unexpected(std::move(removed.error()));
  return Unit{};
}

std::expected<Unit, AppError> open_dev_package_dir(const CommandContext&, std::string name) {
  auto db = db::open_db();
  if (!db)
    return std::unexpected(std::move(db.error()));
  auto links = db::query_all_dev_packages(*db);
  if (!links)
    return std::unexpected(std::move(links.error()));
  for (const auto& link : *links) {
    if (link.name == name)
      return show_folder(link.path);
  }
  return std::unexpected(validation_error("No dev package linked as '" + name + "'"));
}

std::expected<LocalPackage, AppError> add_local_package(const CommandContext&, std::string path,
                                                        std::string target_id) {
  if (auto checked = check_link_folder(path); !checked)
    return std::unexpected(std::move(checked.error()));
  if (auto target = ensure_personal_project_target(target_id); !target)
    return std::unexpected(std::move(target.error()));
  auto name = ensure_local_package_manifest(path);
  if (!name)
    return std::unexpected(std::move(name.error()));
  auto db = db::open_db();
  if (!db)
    return std::unexpected(std::move(db.error()));
  auto links = db::query_local_packages_for_target(*db, target_id);
  if (!links)
    return std::unexpected(std::move(links.error()));
  for (const auto& link : *links) {
    if (link.name != *name)
      continue;
    if (link.path != path)
      return std::unexpected(validation_error(
          fmt::format("A different folder is already linked as '{}' on this project ({}). Remove "
                      "it first or rename the package.",
                      *name, link.path)));
    break;
  }
  return db::insert_local_package(*db, *name, target_id, path);
}

std::expected<std::vector<LocalPackage>, AppError> list_local_packages(const CommandContext&,
                                                                       std::string target_id) {
  if (auto target = ensure_personal_project_target(target_id); !target)
    return std::unexpected(std::move(target.error()));
  auto db = db::open_db();
  if (!db)
    return std::unexpected(std::move(db.error()));
  return db::query_local_packages_for_target(*db, target_id);
}

std::expected<Unit, AppError> remove_local_package(const CommandContext&, std::string name,
                                                   std::string target_id) {
  if (auto target = ensure_personal_project_target(target_id); !target)
    return std::unexpected(std::move(target.error()));
  auto db = db::open_db();
  if (!db)
    return std::unexpected(std::move(db.error()));
  if (auto removed = db::delete_local_package_row(*db, name, target_id); !removed)
    return std::unexpected(std::move(removed.error()));
  return Unit{};
}

std::expected<Unit, AppError> open_local_package_dir(const CommandContext&, std::string name,
                                                     std::string target_id) {
  if (auto target = ensure_personal_project_target(target_id); !target)
    return std::unexpected(std::move(target.error()));
  auto db = db::open_db();
  if (!db)
    return std::unexpected(std::move(db.error()));
  auto links = db::query_local_packages_for_target(*db, target_id);
  if (!links)
    return std::unexpected(std::move(links.error()));
  for (const auto& link : *links) {
    if (link.name == name)
      return show_folder(link.path);
  }
  return std::unexpected(validation_error("No local package linked as '" + name + "'"));
}

} // namespace desktop::commands
