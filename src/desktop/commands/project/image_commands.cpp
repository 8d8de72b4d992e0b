#include "desktop/commands/project/image_commands.hpp"

#include "desktop/api/api_client.hpp"
#include "desktop/context/managed_state.hpp"
#include "desktop/projects/images/image_download.hpp"
#include "desktop/projects/images/image_upload.hpp"

namespace desktop::commands::images {
namespace {

template <class Body>
std::expected<std::string, AppError> with_api(const context::CommandContext& context, Body body) {
  auto api = context::managed_state<api::ApiClient>(context);
  if (!api)
    return std::unexpected(std::move(api.error()));
  return body(**api);
}

} // namespace

std::expected<std::string, AppError> project_upload_banner(const context::CommandContext& context,
                                                           std::string file_path) {
  return with_api(context, [&](const api::ApiClient& api) {
    return projects::images::upload_image_from_path(api, projects::images::ImageKind::Banner,
                                                    file_path);
  });
}

std::expected<std::string, AppError>
project_upload_banner_bytes(const context::CommandContext& context, std::string file_name,
                            std::string base64_bytes) {
  return with_api(context, [&](const api::ApiClient& api) {
    return projects::images::upload_image_from_base64(api, projects::images::ImageKind::Banner,
                                                      file_name, base64_bytes);
  });
}

std::expected<std::string, AppError> get_banner_download_url(const context::CommandContext& context,
                                                             std::string banner_url) {
  return with_api(context, [&](const api::ApiClient& api) {
    return projects::images::fetch_project_image(api, projects::images::ImageKind::Banner,
                                                 banner_url);
  });
}

std::expected<std::string, AppError> project_upload_splash(const context::CommandContext& context,
                                                           std::string file_path) {
  return with_api(context, [&](const api::ApiClient& api) {
    return projects::images::upload_image_from_path(api, projects::images::ImageKind::Splash,
                                                    file_path);
  });
}

std::expected<std::string, AppError>
project_upload_splash_bytes(const context::CommandContext& context, std::string file_name,
                            std::string base64_bytes) {
  return with_api(context, [&](const api::ApiClient& api) {
    return projects::images::upload_image_from_base64(api, projects::images::ImageKind::Splash,
                                                      file_name, base64_bytes);
  });
}

std::expected<std::string, AppError> get_splash_download_url(const context::CommandContext& context,
                                                             std::string splash_url) {
  return with_api(context, [&](const api::ApiClient& api) {
    return projects::images::fetch_project_image(api, projects::images::ImageKind::Splash,
                                                 splash_url);
  });
}

} // namespace desktop::commands::images
