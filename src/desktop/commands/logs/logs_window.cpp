#include "desktop/commands/logs/logs_window.hpp"

#include "desktop/window/secondary_window.hpp"

namespace desktop {
namespace {

constexpr std::string_view kLogsWindow = "logs";
constexpr std::string_view kLogsNotFound = "Logs window not found";
constexpr std::string_view kLogTarget = "brackenfold_desktop_lib::commands::logs";

} // namespace

namespace commands {

std::expected<Unit, AppError> logs_open(const context::CommandContext& context) {
  return window::on_secondary_window(
      context.app, kLogsWindow, kLogsNotFound,
      [](webview::Window& window) { return window::show_and_focus(window, kLogTarget); });
}

std::expected<Unit, AppError> logs_close(const context::CommandContext& context) {
  return window::on_secondary_window(context.app, kLogsWindow, kLogsNotFound,
                                     [](webview::Window& window) { return window.hide(); });
}

} // namespace commands

void install_logs_close_hides(const webview::AppHandle& app) {
  window::install_close_hides(app, kLogsWindow);
}

} // namespace desktop
