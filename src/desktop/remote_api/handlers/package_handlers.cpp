// The five zel_ commands and the dev-package and local-package links of projects.
#include "desktop/commands/packages/registry_commands.hpp"
#include "desktop/creator/dev_packages_changed_event.hpp"
#include "desktop/creator/package_links.hpp"
#include "desktop/db/dev_packages.hpp"
#include "desktop/db/mod.hpp"
#include "desktop/packages/installed_packages.hpp"
#include "desktop/remote_api/handlers/args.hpp"
#include "desktop/remote_api/handlers/result.hpp"

namespace desktop::remote_api {

HandlerResult handle_zel_list_packages(const webview::AppHandle& app, nlohmann::json) {
  return to_result(packages::list_installed_zel_packages());
}

HandlerResult handle_zel_search_packages(const webview::AppHandle& app, nlohmann::json args) {
  BF_TRY_ARG(query, required_string_arg(args, "query"));
  return to_result(commands::zel_search_packages(context_of(app), std::move(query)));
}

HandlerResult handle_zel_get_package_versions(const webview::AppHandle& app, nlohmann::json args) {
  BF_TRY_ARG(package_name, required_string_arg(args, "package_name"));
  return to_result(commands::zel_get_package_versions(context_of(app), std::move(package_name)));
}

HandlerResult handle_zel_check_compatibility(const webview::AppHandle& app, nlohmann::json args) {
  BF_TRY_ARG(package_name, required_string_arg(args, "package_name"));
  BF_TRY_ARG(package_version, required_string_arg(args, "package_version"));
  BF_TRY_ARG(houdini_version, required_string_arg(args, "houdini_version"));
  return to_result(commands::zel_check_compatibility(context_of(app), std::move(package_name),
                                                     std::move(package_version),
                                                     std::move(houdini_version)));
}

HandlerResult handle_zel_remove_package(const webview::AppHandle& app, nlohmann::json args) {
  BF_TRY_ARG(package_name, required_string_arg(args, "package_name"));
  BF_TRY_ARG(package_version, required_string_arg(args, "package_version"));
  return to_result(packages::remove_installed_version(package_name, std::move(package_version)));
}

HandlerResult handle_list_dev_packages(const webview::AppHandle& app, nlohmann::json args) {
  BF_TRY_ARG(target_id, required_string_arg(args, "target_id"));
  return to_result(creator::dev_package_links(target_id));
}

HandlerResult handle_list_all_dev_packages(const webview::AppHandle&, nlohmann::json) {
  auto db = db::open_db();
  if (!db)
    return std::unexpected(std::move(db.error()));
  return to_result(db::query_all_dev_packages(*db));
}

namespace {

// The window hears of a link made or dropped here as of one of its own: it reads the links again.
template <class T>
std::expected<T, AppError> links_told_to_page(const webview::AppHandle& app, std::string target_id,
                                              std::expected<T, AppError> changed) {
  if (changed)
    creator::emit_dev_packages_changed(app, std::move(target_id));
  return changed;
}

} // namespace

HandlerResult handle_add_dev_package(const webview::AppHandle& app, nlohmann::json args) {
  BF_TRY_ARG(name, required_string_arg(args, "name"));
  BF_TRY_ARG(path, required_string_arg(args, "path"));
  BF_TRY_ARG(target_id, required_string_arg(args, "target_id"));
  return to_result(
      links_told_to_page(app, target_id, creator::link_dev_package(name, path, target_id)));
}

HandlerResult handle_remove_dev_package(const webview::AppHandle& app, nlohmann::json args) {
  BF_TRY_ARG(name, required_string_arg(args, "name"));
  BF_TRY_ARG(target_id, required_string_arg(args, "target_id"));
  return to_result(
      links_told_to_page(app, target_id, creator::unlink_dev_package(name, target_id)));
}

HandlerResult handle_list_local_packages(const webview::AppHandle& app, nlohmann::json args) {
  BF_TRY_ARG(target_id, required_string_arg(args, "target_id"));
  return to_result(creator::local_package_links(target_id));
}

HandlerResult handle_add_local_package(const webview::AppHandle& app, nlohmann::json args) {
  BF_TRY_ARG(path, required_string_arg(args, "path"));
  BF_TRY_ARG(target_id, required_string_arg(args, "target_id"));
  return to_result(creator::link_local_package(path, target_id));
}

HandlerResult handle_remove_local_package(const webview::AppHandle& app, nlohmann::json args) {
  BF_TRY_ARG(name, required_string_arg(args, "name"));
  BF_TRY_ARG(target_id, required_string_arg(args, "target_id"));
  return to_result(creator::unlink_local_package(name, target_id));
}

} // namespace desktop::remote_api
