// The answer of an update endpoint: the release manifest with the new version, its notes and
// date, and the download URL and signature for this platform ("{os}-{arch}"), either inside
// "platforms" or at the top level.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace webview {

// An answer of the update endpoint that is not a usable release manifest.
struct BadReleaseManifest {
  std::string detail;
  std::string message() const { return "the update endpoint's answer cannot be used: " + detail; }
};

struct ReleaseManifest {
  std::string version;
  std::optional<std::string> notes;
  std::optional<std::string> pub_date;
  std::string url;
  std::string signature;
  // The manifest as received.
  std::string raw_json;
};

std::expected<ReleaseManifest, BadReleaseManifest>
parse_release_manifest(std::string_view json, std::string_view platform_key);

} // namespace webview
