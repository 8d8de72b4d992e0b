// The embedded front-end as the application holds it: files looked up by exact key and
// decompressed on every request, and the script hashes a page is served with.
#pragma once

#include "webview/assets/embedded_asset_table.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace webview {

class EmbeddedAssets {
public:
  explicit EmbeddedAssets(EmbeddedAssetTable table);

  // Called once when the application starts; the embedded table needs no preparation.
  void setup() const {}

  // The plain bytes of a file, or nothing for an unknown key (or a stream that does not
  // decode, which only a broken build can produce).
  std::optional<std::string> get(std::string_view key) const;
  bool contains(std::string_view key) const;

  // Every file as its key and stored (compressed) bytes, in stored order.
  std::vector<std::pair<std::string_view, std::span<const std::uint8_t>>> list() const;

  // The global script hashes followed by the page's own.
  std::vector<std::string_view> script_hashes(std::string_view page) const;

private:
  EmbeddedAssetTable table_;
  std::unordered_map<std::string_view, std::size_t> files_;
  std::unordered_map<std::string_view, std::size_t> pages_;
};

// Decompresses one complete Brotli stream; nothing when it is malformed or truncated.
std::optional<std::string> brotli_decompress(std::span<const std::uint8_t> compressed,
                                             std::size_t size_hint);

} // namespace webview
