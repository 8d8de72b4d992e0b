// The build-time input of the framework: identity, windows, security policy, plugin settings,
// the embedded front-end, the default window icon and the command authority.
#pragma once

#include "webview/acl/command_authority.hpp"
#include "webview/assets/embedded_assets.hpp"
#include "webview/host/window_config.hpp"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace webview {

// The framework's own version, reported to pages.
inline constexpr std::string_view kFrameworkVersion = "1.0.0";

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
