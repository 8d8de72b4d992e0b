#include "desktop/commands/window/minimize_to_tray.hpp"

#include "desktop/commands/managed_state.hpp"
#include "webview/app/app.hpp"

namespace desktop {
namespace {

constexpr std::string_view kMainWindow = "main";

} // namespace

namespace commands {

std::expected<bool, AppError> get_minimize_to_tray(const CommandContext& context) {
  auto flag = commands::managed_state<MinimizeToTrayFlag>(context);
  if (!flag)
    return std::unexpected(std::move(flag.error()));
  return (*flag)->get();
}

std::expected<Unit, AppError> set_minimize_to_tray(const CommandContext& context, bool enabled) {
  auto flag = commands::managed_state<MinimizeToTrayFlag>(context);
  if (!flag)
    return std::unexpected(std::move(flag.error()));
  (*flag)->set(enabled);
  return Unit{};
}

} // namespace commands

void install_close_to_tray(const webview::AppHandle& app) {
  app.on_window_event(kMainWindow, [app](webview::WindowEvent& event) {
    if (event.kind() != webview::WindowEvent::Kind::CloseRequested)
      return;
    if (!app.state<MinimizeToTrayFlag>().get())
      return;
    event.prevent_close();
    if (webview::Window* window = app.window(kMainWindow))
      (void)window->hide();
  });
}

} // namespace desktop
