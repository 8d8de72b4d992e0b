// The nine framework plugins the application runs with, in their order: single instance,
// file logging, window state, URL opening, deep link, start at login, self-update, process
// and dialog, each with the application's settings.
#pragma once

#include "webview/app/app.hpp"
#include "webview/plugins/single_instance/single_instance_plugin.hpp"

#include <filesystem>
#include <string_view>

namespace desktop::shell {

// The windows whose placement the window-state plugin keeps: every one but "logs" and
// "cropper".
bool window_state_label_filter(std::string_view label);

struct PluginSettings {
  // Told of every later start of the program (its arguments and working folder).
  webview::SecondInstanceCallback on_second_instance;
  // The application's home folder: the lock of the single instance when there is no
  // run-time folder, and the only folder whose files the opener may open.
  std::filesystem::path app_home;
  // The single-instance claim the program made before it loaded the application.
  std::optional<platform::single_instance::ClaimHandles> claim;
};

void add_plugins(webview::Builder& builder, PluginSettings settings);

} // namespace desktop::shell
