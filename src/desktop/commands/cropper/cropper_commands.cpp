#include "desktop/commands/cropper/cropper_commands.hpp"

#include "desktop/context/managed_state.hpp"
#include "desktop/cropper/cropper_window.hpp"

namespace desktop::commands {

std::expected<Unit, AppError> cropper_open(const context::CommandContext& context,
                                           std::string request_id, std::string file_path,
                                           std::string file_name, double aspect) {
  auto grants = context::managed_state<cropper::CropperImageGrants>(context);
  if (!grants)
    return std::unexpected(grants.error());
  cropper::CropperOpenEvent event{std::move(request_id), std::move(file_path), std::move(file_name),
                                  aspect};
  if (auto opened = cropper::open_cropper(*context.app, **grants, std::move(event)); !opened)
    return std::unexpected(std::move(opened.error()));
  return Unit{};
}

std::expected<Unit, AppError> cropper_close(const context::CommandContext& context) {
  return cropper::close_cropper(context.app);
}

std::expected<std::string, AppError> read_image_as_data_url(const context::CommandContext& context,
                                                            std::string file_path) {
  auto grants = context::managed_state<cropper::CropperImageGrants>(context);
  if (!grants)
    return std::unexpected(grants.error());
  return cropper::read_granted_image(**grants, file_path);
}

} // namespace desktop::commands
