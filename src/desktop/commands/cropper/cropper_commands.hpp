// The image cropper window's commands: `cropper_open` grants the cropper the one file the main
// window asked to crop and tells it to load that file, `cropper_close` hides the window, and
// `read_image_as_data_url` hands the cropper a granted image as a `data:` URL.
#pragma once

#include <expected>
#include <string>

#include "desktop/context/command_context.hpp"
#include "desktop/records/app_error.hpp"

namespace desktop::commands {

std::expected<Unit, AppError> cropper_open(const context::CommandContext& context,
                                           std::string request_id, std::string file_path,
                                           std::string file_name, double aspect);

std::expected<Unit, AppError> cropper_close(const context::CommandContext& context);

std::expected<std::string, AppError> read_image_as_data_url(const context::CommandContext& context,
                                                            std::string file_path);

} // namespace desktop::commands
