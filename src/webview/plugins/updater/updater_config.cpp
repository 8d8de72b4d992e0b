#include "webview/plugins/updater/updater_config.hpp"

#include <nlohmann/json.hpp>

namespace webview {
namespace {

void replace_all(std::string& text, std::string_view token, std::string_view value) {
  for (std::size_t at = text.find(token); at != std::string::npos;
       at = text.find(token, at + value.size())) {
    text.replace(at, token.size(), value);
  }
}

// The placeholder as it reads after percent-encoding, in upper- or lower-case hex.
void replace_placeholder(std::string& text, std::string_view name, std::string_view value) {
  replace_all(text, "{{" + std::string(name) + "}}", value);
  for (const char* open : {"%7B%7B", "%7b%7b"}) {
    for (const char* close : {"%7D%7D", "%7d%7d"})
      replace_all(text, std::string(open) + std::string(name) + close, value);
  }
}

// Unreserved characters stay, every other byte is percent-encoded.
std::string encode(std::string_view value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const unsigned char c : value) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '.' || c == '_' || c == '~';
    if (plain) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

} // namespace

std::expected<UpdaterConfig, UpdaterNotConfigured> parse_updater_config(std::string_view json) {
  if (json.empty())
    return std::unexpected(UpdaterNotConfigured{"the updater has no settings"});
  const auto value = nlohmann::json::parse(json, nullptr, false);
  if (value.is_discarded() || !value.is_object())
    return std::unexpected(UpdaterNotConfigured{"the updater settings are not a JSON object"});
  UpdaterConfig config;
  const auto endpoints = value.find("endpoints");
  if (endpoints != value.end()) {
    if (!endpoints->is_array())
      return std::unexpected(UpdaterNotConfigured{"the updater endpoints are not a list"});
    for (const auto& e : *endpoints) {
      if (!e.is_string())
        return std::unexpected(UpdaterNotConfigured{"an updater endpoint is not a URL text"});
      config.endpoints.push_back(e.get<std::string>());
    }
  }
  const auto pubkey = value.find("pubkey");
  if (pubkey == value.end() || !pubkey->is_string())
    return std::unexpected(UpdaterNotConfigured{"the updater settings have no public key"});
  config.pubkey = pubkey->get<std::string>();
  if (const auto windows = value.find("windows"); windows != value.end() && windows->is_object()) {
    const auto mode = windows->find("installMode");
    if (mode != windows->end() && mode->is_string())
      config.windows_install_mode = mode->get<std::string>();
  }
  const auto insecure = value.find("dangerousInsecureTransportProtocol");
  config.allow_insecure_transport =
      insecure != value.end() && insecure->is_boolean() && insecure->get<bool>();
  return config;
}

std::string fill_endpoint(std::string_view url_template, std::string_view target,
                          std::string_view arch, std::string_view current_version) {
  std::string url(url_template);
  replace_placeholder(url, "target", encode(target));
  replace_placeholder(url, "arch", encode(arch));
  replace_placeholder(url, "current_version", encode(current_version));
  return url;
}

} // namespace webview
