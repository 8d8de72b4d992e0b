// The command-table handlers of the banner and splash commands: uploads by path or as the
// cropper's base64 bytes, and the displayable `data:` URL of a stored value.
#pragma once

#include <expected>
#include <string>

#include "desktop/context/command_context.hpp"
#include "desktop/records/app_error.hpp"

namespace desktop::commands::images {

std::expected<std::string, AppError> project_upload_banner(const context::CommandContext& context,
                                                           std::string file_path);
std::expected<std::string, AppError>
project_upload_banner_bytes(const context::CommandContext& context, std::string file_name,
                            std::string base64_bytes);
std::expected<std::string, AppError> get_banner_download_url(const context::CommandContext& context,
                                                             std::string banner_url);
std::expected<std::string, AppError> project_upload_splash(const context::CommandContext& context,
                                                           std::string file_path);
std::expected<std::string, AppError>
project_upload_splash_bytes(const context::CommandContext& context, std::string file_name,
                            std::string base64_bytes);
std::expected<std::string, AppError> get_splash_download_url(const context::CommandContext& context,
                                                             std::string splash_url);

} // namespace desktop::commands::images
