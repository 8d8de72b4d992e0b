// Serving the embedded front-end on the application's own origin: the path-to-key fallback
// chain, media types, and the completed content security policy on HTML pages.
#pragma once

#include "webview/assets/embedded_assets.hpp"

#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace webview {

struct AssetResponse {
  std::string key;
  std::string mime_type;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
};

struct AssetNotFound {
  std::string path;
  std::string message() const { return "asset not found: " + path; }
};

// The keys tried for a request path, in order: the path, the path + ".html", the path +
// "/index.html", then "/index.html"; each with one leading "/". Query and fragment are
// dropped and percent-escapes decoded first.
std::vector<std::string> asset_candidates(std::string_view request_path);

// Media type from the key's extension.
std::string_view mime_type_for(std::string_view key);

class AssetServer {
public:
  AssetServer(const EmbeddedAssets& assets, std::string policy);

  std::expected<AssetResponse, AssetNotFound> serve(std::string_view request_path) const;

private:
  const EmbeddedAssets& assets_;
  std::string policy_;
};

} // namespace webview
