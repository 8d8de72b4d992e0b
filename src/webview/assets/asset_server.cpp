#include "webview/assets/asset_server.hpp"

#include "base/text/hex_digit.hpp"
#include "webview/assets/csp.hpp"

#include <array>

namespace webview {
namespace {

std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      const int hi = base::text::hex_digit_value(text[i + 1]);
      const int lo = base::text::hex_digit_value(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

bool ends_with_ci(std::string_view text, std::string_view suffix) {
  if (text.size() < suffix.size())
    return false;
  text = text.substr(text.size() - suffix.size());
  for (std::size_t i = 0; i < suffix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
    if (c != suffix[i])
      return false;
  }
  return true;
}

} // namespace

std::vector<std::string> asset_candidates(std::string_view request_path) {
  const auto cut = request_path.find_first_of("?#");
  std::string path = percent_decode(request_path.substr(0, cut));
  std::size_t start = 0;
  while (start < path.size() && path[start] == '/')
    ++start;
  const std::string bare = path.substr(start);
  std::string dir = bare;
  while (!dir.empty() && dir.back() == '/')
    dir.pop_back();
  std::vector<std::string> out;
  out.push_back("/" + bare);
  out.push_back("/" + bare + ".html");
  out.push_back(dir.empty() ? "/index.html" : "/" + dir + "/index.html");
  out.push_back("/index.html");
  return out;
}

std::string_view mime_type_for(std::string_view key) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 18> kTypes{{
      {".html", "text/html"},
      {".htm", "text/html"},
      {".js", "text/javascript"},
      {".mjs", "text/javascript"},
      {".css", "text/css"},
      {".json", "application/json"},
      {".map", "application/json"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".gif", "image/gif"},
      {".webp", "image/webp"},
      {".ico", "image/x-icon"},
      {".woff", "font/woff"},
      {".woff2", "font/woff2"},
      {".ttf", "font/ttf"},
      {".wasm", "application/wasm"},
  }};
  for (const auto& [ext, type] : kTypes) {
    if (ends_with_ci(key, ext))
      return type;
  }
  if (ends_with_ci(key, ".txt"))
    return "text/plain";
  return "application/octet-stream";
}

AssetServer::AssetServer(const EmbeddedAssets& assets, std::string policy)
    : assets_(assets), policy_(std::move(policy)) {}

std::expected<AssetResponse, AssetNotFound>
AssetServer::serve(std::string_view request_path) const {
  for (auto& key : asset_candidates(request_path)) {
    auto body = assets_.get(key);
    if (!body)
      continue;
    AssetResponse response;
    response.mime_type = std::string(mime_type_for(key));
    if (response.mime_type == "text/html" && !policy_.empty()) {
      const auto hashes = assets_.script_hashes(key);
      response.headers.emplace_back("Content-Security-Policy", complete_csp(policy_, hashes));
    }
    response.key = std::move(key);
    response.body = std::move(*body);
    return response;
  }
  return std::unexpected(AssetNotFound{std::string(request_path)});
}

} // namespace webview
