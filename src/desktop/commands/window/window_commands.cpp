#include "desktop/commands/window/window_commands.hpp"

#include "desktop/context/managed_state.hpp"
#include "desktop/window/minimize_to_tray.hpp"
#include "desktop/window/window_placement.hpp"

namespace desktop::commands {

std::expected<Unit, AppError> save_window_placement(const context::CommandContext& context) {
  if (context.app != nullptr)
    window::save_window_placement_now(*context.app);
  return Unit{};
}

std::expected<bool, AppError> get_minimize_to_tray(const context::CommandContext& context) {
  auto flag = context::managed_state<window::MinimizeToTrayFlag>(context);
  if (!flag)
    return std::unexpected(std::move(flag.error()));
  return (*flag)->get();
}

std::expected<Unit, AppError> set_minimize_to_tray(const context::CommandContext& context,
                                                   bool enabled) {
  auto flag = context::managed_state<window::MinimizeToTrayFlag>(context);
  if (!flag)
    return std::unexpected(std::move(flag.error()));
  (*flag)->set(enabled);
  return Unit{};
}

} // namespace desktop::commands
