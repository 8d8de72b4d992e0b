// The window-state plugin: each window's size, position, maximized, visible, decorated and
// full-screen state, saved per label in a JSON file (written atomically) in the application's
// configuration folder, and applied again when the windows are created. It saves at exit and
// on request; a filter leaves windows out by label.
#pragma once

#include "webview/app/plugin.hpp"
#include "webview/plugins/window_state/window_state_file.hpp"

#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>

namespace webview {

struct WindowStateOptions {
  std::uint32_t flags = kStateAll;
  // Whether a window is saved and restored; every window when empty.
  std::function<bool(std::string_view label)> filter;
  std::string filename = ".window-state.json";
  // The folder of the file; the application's configuration folder when none.
  std::optional<std::filesystem::path> dir;
};

struct WindowStateError {
  std::filesystem::path path;
  std::error_code code;
  std::string message() const;
};

class WindowStatePlugin final : public Plugin {
public:
  static constexpr std::string_view kName = "window-state";

  explicit WindowStatePlugin(WindowStateOptions options) : options_(std::move(options)) {}

  std::string_view name() const override { return kName; }
  std::expected<void, StartupError> initialize(const AppHandle& app) override;
  void windows_created(const AppHandle& app) override;
  void invoke(const AppHandle& app, Invocation invocation) override;
  void on_exit(const AppHandle& app) override;

  // Saves the state of every window the filter admits, with the given parts, now. Any thread.
  std::expected<void, WindowStateError> save_window_state(const AppHandle& app,
                                                          std::uint32_t flags);
  // Applies the saved state of one window. Main thread.
  void restore_state(const AppHandle& app, std::string_view label, std::uint32_t flags);

  const std::filesystem::path& file() const { return file_; }

private:
  bool admitted(std::string_view label) const;
  void track(const AppHandle& app, const std::string& label);
  void capture(const AppHandle& app, const std::string& label, std::uint32_t flags);

  WindowStateOptions options_;
  std::filesystem::path file_;
  std::mutex mutex_;
  SavedWindowStates states_;
};

std::unique_ptr<Plugin> make_window_state_plugin(WindowStateOptions options = {});

} // namespace webview
