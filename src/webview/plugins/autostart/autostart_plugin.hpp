// The start-at-login plugin: the program registered to start when the user logs in, as an
// entry in the XDG autostart folder named after the application.
#pragma once

#include "platform/desktop/desktop_error.hpp"
#include "webview/app/plugin.hpp"

#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace webview {

struct AutostartOptions {
  // Arguments the program is started with at login.
  std::vector<std::string> args;
  // The entry's name; the product name of the configuration when none.
  std::optional<std::string> app_name;
};

class AutostartPlugin final : public Plugin {
public:
  static constexpr std::string_view kName = "autostart";
  using Result = std::expected<void, platform::desktop::DesktopError>;

  explicit AutostartPlugin(AutostartOptions options) : options_(std::move(options)) {}

  std::string_view name() const override { return kName; }
  std::expected<void, StartupError> initialize(const AppHandle& app) override;
  void invoke(const AppHandle& app, Invocation invocation) override;

  // Any thread.
  Result enable() const;
  Result disable() const;
  std::expected<bool, platform::desktop::DesktopError> is_enabled() const;

private:
  AutostartOptions options_;
  std::string app_name_;
};

std::unique_ptr<Plugin> make_autostart_plugin(AutostartOptions options = {});

} // namespace webview
