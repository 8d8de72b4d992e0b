#include "desktop/creator/package_links.hpp"

#include <fmt/format.h>

#include "desktop/creator/link_targets.hpp"
#include "desktop/creator/local_package_manifest.hpp"
#include "desktop/db/dev_packages.hpp"
#include "desktop/db/local_packages.hpp"
#include "platform/desktop/shell_open.hpp"

namespace desktop::creator {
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

// What tells the two kinds of link apart: the targets they may have, their table, and their
// name in messages.
struct DevLinks {
  using Link = DevPackage;
  static constexpr std::string_view kLabel = "dev";
  static constexpr auto check_target = &ensure_dev_override_target;
  static constexpr auto query_for_target = &db::query_dev_packages_for_target;
  static constexpr auto delete_row = &db::delete_dev_package_row;
};

struct LocalLinks {
  using Link = LocalPackage;
  static constexpr std::string_view kLabel = "local";
  static constexpr auto check_target = &ensure_personal_project_target;
  static constexpr auto query_for_target = &db::query_local_packages_for_target;
  static constexpr auto delete_row = &db::delete_local_package_row;
};

// The database, once the target is one this kind of link may have.
template <class Kind>
std::expected<db::Connection, AppError> open_for_target(std::string_view target_id) {
  if (auto target = Kind::check_target(target_id); !target)
    return std::unexpected(std::move(target.error()));
  return db::open_db();
}

template <class Kind>
std::expected<std::vector<typename Kind::Link>, AppError> list_links(std::string_view target_id) {
  auto db = open_for_target<Kind>(target_id);
  if (!db)
    return std::unexpected(std::move(db.error()));
  return Kind::query_for_target(*db, target_id);
}

template <class Kind>
std::expected<Unit, AppError> remove_link(std::string_view name, std::string_view target_id) {
  auto db = open_for_target<Kind>(target_id);
  if (!db)
    return std::unexpected(std::move(db.error()));
  if (auto removed = Kind::delete_row(*db, name, target_id); !removed)
    return std::unexpected(std::move(removed.error()));
  return Unit{};
}

// Shows the folder of the link named `name` among `links`.
template <class Kind>
std::expected<Unit, AppError>
show_linked_folder(const std::expected<std::vector<typename Kind::Link>, AppError>& links,
                   std::string_view name) {
  if (!links)
    return std::unexpected(links.error());
  for (const auto& link : *links) {
    if (link.name == name)
      return show_folder(link.path);
  }
  return std::unexpected(
      validation_error(fmt::format("No {} package linked as '{}'", Kind::kLabel, name)));
}

} // namespace

std::expected<DevPackage, AppError>
link_dev_package(const std::string& name, const std::string& path, const std::string& target_id) {
  if (auto checked = check_link_folder(path); !checked)
    return std::unexpected(std::move(checked.error()));
  if (auto target = ensure_dev_override_target(target_id); !target)
    return std::unexpected(std::move(target.error()));
  auto db = db::open_db();
  if (!db)
    return std::unexpected(std::move(db.error()));
  return db::insert_dev_package(*db, name, target_id, path);
}

std::expected<std::vector<DevPackage>, AppError> dev_package_links(const std::string& target_id) {
  return list_links<DevLinks>(target_id);
}

std::expected<std::vector<DevPackage>, AppError> all_dev_package_links() {
  auto db = db::open_db();
  if (!db)
    return std::unexpected(std::move(db.error()));
  return db::query_all_dev_packages(*db);
}

std::expected<Unit, AppError> unlink_dev_package(const std::string& name,
                                                 const std::string& target_id) {
  return remove_link<DevLinks>(name, target_id);
}

// A dev link is found by its name alone, whatever project it overrides.
std::expected<Unit, AppError> show_dev_package_folder(const std::string& name) {
  auto db = db::open_db();
  if (!db)
    return std::unexpected(std::move(db.error()));
  return show_linked_folder<DevLinks>(db::query_all_dev_packages(*db), name);
}

std::expected<LocalPackage, AppError> link_local_package(const std::string& path,
                                                         const std::string& target_id) {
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

std::expected<std::vector<LocalPackage>, AppError>
local_package_links(const std::string& target_id) {
  return list_links<LocalLinks>(target_id);
}

std::expected<Unit, AppError> unlink_local_package(const std::string& name,
                                                   const std::string& target_id) {
  return remove_link<LocalLinks>(name, target_id);
}

std::expected<Unit, AppError> show_local_package_folder(const std::string& name,
                                                        const std::string& target_id) {
  return show_linked_folder<LocalLinks>(list_links<LocalLinks>(target_id), name);
}

} // namespace desktop::creator
