// The self-update plugin's settings, as the application's configuration carries them under
// "updater": where to ask for updates, the key that signs them and how they may be fetched.
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace webview {

// The settings are missing or cannot be read.
struct UpdaterNotConfigured {
  std::string detail;
  std::string message() const { return "the updater is not configured: " + detail; }
};

struct UpdaterConfig {
  // URL templates with "{{target}}", "{{arch}}" and "{{current_version}}".
  std::vector<std::string> endpoints;
  // The Base64 text of the minisign public key file.
  std::string pubkey;
  // "passive", "basicUi" or "quiet": how a Windows installer runs. Linux has no installer.
  std::string windows_install_mode = "passive";
  bool allow_insecure_transport = false;
};

std::expected<UpdaterConfig, UpdaterNotConfigured> parse_updater_config(std::string_view json);

// One endpoint template with its placeholders filled in, in the literal and the
// percent-encoded spelling alike.
std::string fill_endpoint(std::string_view url_template, std::string_view target,
                          std::string_view arch, std::string_view current_version);

} // namespace webview
