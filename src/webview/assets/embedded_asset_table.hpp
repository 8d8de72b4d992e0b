// The static table of the embedded front-end that the asset tool generates: each file's key
// ("/index.html") with its Brotli-compressed bytes, and the script hashes of the bundle.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace webview {

struct EmbeddedFile {
  std::string_view key;
  std::span<const std::uint8_t> compressed;
  std::size_t plain_size = 0;
};

struct PageScriptHashes {
  std::string_view page;
  std::span<const std::string_view> hashes;
};

struct EmbeddedAssetTable {
  std::span<const EmbeddedFile> files;
  // One "'sha256-...'" per JavaScript file, ordered by key.
  std::span<const std::string_view> global_script_hashes;
  // Per HTML page: the hashes of its inline scripts.
  std::span<const PageScriptHashes> page_hashes;
};

} // namespace webview
