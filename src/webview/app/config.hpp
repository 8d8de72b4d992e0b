// The build-time input of the framework: identity, windows, security policy, plugin settings,
// the embedded front-end, the default window icon and the command authority.
#pragma once

#include "webview/acl/command_authority.hpp"
#include "webview/assets/embedded_assets.hpp"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace webview {

// The framework's own version, reported to pages.
inline constexpr std::string_view kFrameworkVersion = "1.0.0";

// One window's settings; sizes and positions are logical pixels. Absent values take the
// platform's ordinary default.
struct WindowConfig {
  std::string label;
  bool create = true;
  std::string url = "index.html";
  std::optional<std::string> user_agent;
  bool drag_drop = true;
  bool center = false;
  std::optional<double> x;
  std::optional<double> y;
  double width = 800;
  double height = 600;
  std::optional<double> min_width;
  std::optional<double> min_height;
  std::optional<double> max_width;
  std::optional<double> max_height;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  std::string title;
  bool fullscreen = false;
  bool focus = true;
  bool focusable = true;
  bool transparent = false;
  bool maximized = false;
  bool visible = true;
  bool decorations = true;
  bool always_on_bottom = false;
  bool always_on_top = false;
  bool visible_on_all_workspaces = false;
  bool content_protected = false;
  bool skip_taskbar = false;
  bool shadow = true;
  bool incognito = false;
  bool zoom_hotkeys = false;
  std::optional<bool> devtools;
};

struct SecurityConfig {
  // The policy every HTML page is served with, before the script hashes are added.
  std::string csp;
  bool freeze_prototype = false;
  bool disable_csp_completion = false;
};

struct BuildConfig {
  std::string frontend_dist;
  std::string dev_url;
};

struct BundleConfig {
  std::vector<std::string> icons;
  std::vector<std::string> external_binaries;
};

struct AppConfig {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::vector<WindowConfig> windows;
  SecurityConfig security;
  BuildConfig build;
  BundleConfig bundle;
  // Plugin name -> settings as JSON text.
  std::map<std::string, std::string, std::less<>> plugins;
};

struct RgbaImage {
  std::span<const std::uint8_t> rgba;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

struct PackageInfo {
  std::string name;
  std::string version;
  std::string_view authors;
  std::string_view description;
  std::string_view package_name;
};

struct Context {
  AppConfig config;
  std::shared_ptr<const EmbeddedAssets> assets;
  RgbaImage default_window_icon;
  PackageInfo package_info;
  std::shared_ptr<const acl::CommandAuthority> authority;
};

} // namespace webview
