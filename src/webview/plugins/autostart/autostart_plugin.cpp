#include "webview/plugins/autostart/autostart_plugin.hpp"

#include "base/fs/atomic_write.hpp"
#include "platform/desktop/autostart.hpp"
#include "platform/desktop/desktop_entry.hpp"
#include "platform/process/self_process.hpp"
#include "webview/app/app.hpp"

namespace webview {
namespace {

using platform::desktop::DesktopError;
using platform::desktop::FileFailure;

void answer(const Reply& reply, const AutostartPlugin::Result& result) {
  if (result)
    reply.resolve("null");
  else
    reply.reject_text(result.error().message());
}

} // namespace

std::expected<void, StartupError> AutostartPlugin::initialize(const AppHandle& app) {
  app_name_ = options_.app_name.value_or(app.context().config.product_name);
  return {};
}

AutostartPlugin::Result AutostartPlugin::enable() const {
  auto path = platform::desktop::autostart_entry_path(app_name_);
  if (!path)
    return std::unexpected(path.error());
  platform::desktop::DesktopEntry entry;
  entry.name = app_name_;
  entry.comment = app_name_ + " startup script";
  entry.exec.push_back(platform::own_executable().string());
  entry.exec.insert(entry.exec.end(), options_.args.begin(), options_.args.end());
  if (auto written = base::fs::atomic_write(*path, platform::desktop::render_desktop_entry(entry));
      !written) {
    return std::unexpected(DesktopError{FileFailure{"write", *path, written.error()}});
  }
  return {};
}

AutostartPlugin::Result AutostartPlugin::disable() const {
  auto path = platform::desktop::autostart_entry_path(app_name_);
  if (!path)
    return std::unexpected(path.error());
  std::error_code error;
  std::filesystem::remove(*path, error);
  if (error)
    return std::unexpected(DesktopError{FileFailure{"remove", *path, error}});
  return {};
}

std::expected<bool, DesktopError> AutostartPlugin::is_enabled() const {
  auto path = platform::desktop::autostart_entry_path(app_name_);
  if (!path)
    return std::unexpected(path.error());
  std::error_code error;
  const bool exists = std::filesystem::exists(*path, error);
  if (error)
    return std::unexpected(DesktopError{FileFailure{"read", *path, error}});
  return exists;
}

void AutostartPlugin::invoke(const AppHandle& app, Invocation inv) {
  // File work, away from the main thread.
  app.executor().spawn([this, inv = std::move(inv)] {
    if (inv.command == "enable") {
      answer(inv.reply, enable());
    } else if (inv.command == "disable") {
      answer(inv.reply, disable());
    } else if (inv.command == "is_enabled") {
      const auto enabled = is_enabled();
      if (enabled)
        inv.reply.resolve(*enabled ? "true" : "false");
      else
        inv.reply.reject_text(enabled.error().message());
    } else {
      inv.reply.reject_text(unknown_command_message(inv.reply.command()));
    }
  });
}

std::unique_ptr<Plugin> make_autostart_plugin(AutostartOptions options) {
  return std::make_unique<AutostartPlugin>(std::move(options));
}

} // namespace webview
