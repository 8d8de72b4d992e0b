#include "desktop/commands/creator/publishing_commands.hpp"

#include "desktop/context/api_command.hpp"
#include "desktop/context/unit_result.hpp"
#include "desktop/creator/packages.hpp"
#include "desktop/creator/storage_sidefx/upload.hpp"
#include "desktop/creator/storage_upload.hpp"
#include "desktop/creator/versions.hpp"
#include "desktop/events/events.hpp"

namespace desktop::commands {
namespace {

// Each chunk sent as "upload-progress-event" to the application's windows.
creator::UploadProgress upload_progress_to(const webview::AppHandle* app) {
  return [app](std::uint64_t sent, std::uint64_t total) {
    events::emit_upload_progress(*app, sent, total);
  };
}

} // namespace

std::expected<std::vector<creator::CreatorPackage>, AppError>
creator_list_packages(const context::CommandContext& context) {
  return context::with_api(context, [](const api::ApiClient& api) {
    return creator::fetch_creator_packages(api, std::nullopt);
  });
}

std::expected<std::vector<creator::CreatorPackage>, AppError>
creator_list_org_packages(const context::CommandContext& context, std::string organization) {
  return context::with_api(context, [&](const api::ApiClient& api) {
    return creator::fetch_creator_packages(api, std::move(organization));
  });
}

std::expected<creator::CreatorPackage, AppError>
creator_create_package(const context::CommandContext& context,
                       creator::CreatePackageRequest request) {
  return context::with_api(
      context, [&](const api::ApiClient& api) { return creator::create_package(api, request); });
}

std::expected<Unit, AppError> creator_register_version(const context::CommandContext& context,
                                                       creator::RegisterVersionRequest request) {
  return context::with_api(context, [&](const api::ApiClient& api) {
    return context::to_unit(creator::register_version(api, request));
  });
}

std::expected<std::vector<creator::CreatorVersion>, AppError>
creator_list_package_versions(const context::CommandContext& context, std::string package_path) {
  return context::with_api(context, [&](const api::ApiClient& api) {
    return creator::list_package_versions(api, package_path);
  });
}

std::expected<Unit, AppError> creator_yank_version(const context::CommandContext& context,
                                                   std::string package_path, std::string version_id,
                                                   bool yank) {
  return context::with_api(context, [&](const api::ApiClient& api) {
    return context::to_unit(creator::yank_version(api, package_path, version_id, yank));
  });
}

std::expected<Unit, AppError> creator_delete_version(const context::CommandContext& context,
                                                     std::string package_path,
                                                     std::string version_id) {
  return context::with_api(context, [&](const api::ApiClient& api) {
    return context::to_unit(creator::delete_version(api, package_path, version_id));
  });
}

std::expected<UploadResult, AppError> upload_to_storage(const context::CommandContext& context,
                                                        std::string storage_id,
                                                        std::string archive_path,
                                                        std::string filename) {
  return context::with_api(context, [&](const api::ApiClient& api) {
    return creator::upload_to_storage(api, upload_progress_to(context.app), storage_id,
                                      archive_path, filename);
  });
}

std::expected<UploadResult, AppError>
upload_to_sidefx_storage(const context::CommandContext& context, std::string storage_id,
                         std::string archive_path, std::string package_name) {
  return context::with_api(context, [&](const api::ApiClient& api) {
    return creator::storage_sidefx::upload_to_sidefx_storage(
        api, upload_progress_to(context.app), storage_id, archive_path, package_name);
  });
}

} // namespace desktop::commands
