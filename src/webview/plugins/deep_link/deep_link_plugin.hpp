// The deep-link plugin: links of the configured URL schemes that reach the program, either
// as its one argument at start ("get_current") or from a later start through the single
// instance plugin, which posts them as the notification "deep-link://new-url" (the URL list
// as JSON) to pages and native listeners. On Linux a scheme is owned through a desktop entry
// in the user's applications folder made the scheme's default handler with xdg-mime.
#pragma once

#include "platform/desktop/desktop_error.hpp"
#include "webview/app/plugin.hpp"
#include "webview/plugins/deep_link/deep_link_config.hpp"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace webview {

inline constexpr std::string_view kDeepLinkEvent = "deep-link://new-url";

struct DeepLinkOptions {
  // Registers the configured schemes at start when they do not name this program yet.
  bool register_at_start = true;
};

class DeepLinkPlugin final : public Plugin {
public:
  static constexpr std::string_view kName = "deep-link";
  using Listener = std::function<void(const std::string& payload_json)>;
  using Result = std::expected<void, platform::desktop::DesktopError>;

  explicit DeepLinkPlugin(DeepLinkOptions options) : options_(options) {}

  std::string_view name() const override { return kName; }
  std::expected<void, StartupError> initialize(const AppHandle& app) override;
  void invoke(const AppHandle& app, Invocation invocation) override;
  // Forgets the listeners: they mostly hold the application's handle, which would keep the
  // application, and this plugin with it, alive in a cycle after the end.
  void on_exit(const AppHandle& app) override;

  // The links the program was last opened with; none when it was started without one.
  std::optional<std::vector<std::string>> current() const;
  // Subscribes to new-URL notifications. Main thread.
  void on_open_url(Listener listener);
  // The command line of a later start: when it carries a link of a configured scheme as its
  // sole argument, the link becomes current and the notification is posted. Main thread.
  bool handle_cli_arguments(const AppHandle& app, const std::vector<std::string>& argv);

  const std::vector<std::string>& schemes() const { return config_.schemes; }
  // Any thread; only configured schemes can be registered.
  Result register_scheme(std::string_view scheme) const;
  Result unregister_scheme(std::string_view scheme) const;
  std::expected<bool, platform::desktop::DesktopError> is_registered(std::string_view scheme) const;

private:
  std::string desktop_file_name(std::string_view scheme) const;

  DeepLinkOptions options_;
  DeepLinkConfig config_;
  std::string identifier_;
  std::string product_name_;
  mutable std::mutex mutex_;
  std::optional<std::vector<std::string>> current_;
  std::vector<Listener> listeners_;
};

std::unique_ptr<Plugin> make_deep_link_plugin(DeepLinkOptions options = {});

} // namespace webview
