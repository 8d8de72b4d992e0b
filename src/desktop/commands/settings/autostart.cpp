#include "desktop/commands/settings/autostart.hpp"

#include "webview/app/app.hpp"
#include "webview/plugins/autostart/autostart_plugin.hpp"

namespace desktop::commands {
namespace {

AppError internal_error(std::string message) {
  return AppError{ErrorCode::InternalError, std::move(message), std::nullopt};
}

const webview::AutostartPlugin* plugin_of(const webview::AppHandle* app) {
  return app ? app->plugin<webview::AutostartPlugin>() : nullptr;
}

constexpr std::string_view kNotInstalled = "the start-at-login plugin is not installed";

} // namespace

std::expected<void, std::string> enable_autostart(const webview::AppHandle& app) {
  const auto* plugin = plugin_of(&app);
  if (!plugin)
    return std::unexpected(std::string(kNotInstalled));
  if (auto enabled = plugin->enable(); !enabled)
    return std::unexpected(enabled.error().message());
  return {};
}

std::expected<bool, AppError> get_autostart(const context::CommandContext& context) {
  const auto* plugin = plugin_of(context.app);
  if (!plugin)
    return std::unexpected(
        internal_error("Failed to check autostart status: " + std::string(kNotInstalled)));
  auto enabled = plugin->is_enabled();
  if (!enabled)
    return std::unexpected(
        internal_error("Failed to check autostart status: " + enabled.error().message()));
  return *enabled;
}

std::expected<Unit, AppError> set_autostart(const context::CommandContext& context, bool enabled) {
  const std::string failure =
      enabled ? "Failed to enable autostart: " : "Failed to disable autostart: ";
  const auto* plugin = plugin_of(context.app);
  if (!plugin)
    return std::unexpected(internal_error(failure + std::string(kNotInstalled)));
  auto done = enabled ? plugin->enable() : plugin->disable();
  if (!done)
    return std::unexpected(internal_error(failure + done.error().message()));
  return Unit{};
}

} // namespace desktop::commands
