// A front-end bundle read from a build folder at run time, in the form the program embeds it
// (each file Brotli-compressed, the script hashes the content security policy needs), so that a
// benchmark can weigh another build of the front-end without building the program again.
#pragma once

#include "base/crypto/base64.hpp"
#include "base/crypto/sha256.hpp"
#include "brotli_text.hpp"
#include "webview/assets/embedded_asset_table.hpp"

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

namespace bench {

inline std::string script_hash(std::string_view text) {
  base::crypto::Sha256 sha;
  sha.update(text);
  const auto digest = sha.finish();
  return "'sha256-" + base::crypto::base64_encode(digest) + "'";
}

// The table of every file under `folder`; it lives as long as the process.
inline const webview::EmbeddedAssetTable& folder_bundle(const std::filesystem::path& folder) {
  static std::deque<std::string> texts; // keys, compressed bytes and hashes, never moved
  static std::vector<webview::EmbeddedFile> files;
  static std::vector<std::string_view> hashes;
  static std::vector<std::string_view> page_hashes;
  static std::vector<webview::PageScriptHashes> pages;
  static webview::EmbeddedAssetTable table;
  std::vector<std::filesystem::path> paths;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    if (entry.is_regular_file())
      paths.push_back(entry.path());
  std::ranges::sort(paths);
  for (const auto& path : paths) {
    std::ifstream in(path, std::ios::binary);
    const std::string plain{std::istreambuf_iterator<char>(in), {}};
    const std::string& key =
        texts.emplace_back("/" + std::filesystem::relative(path, folder).generic_string());
    const std::string& packed = texts.emplace_back(brotli_compress(plain));
    files.push_back(
        {key, {reinterpret_cast<const std::uint8_t*>(packed.data()), packed.size()}, plain.size()});
    if (key.ends_with(".js"))
      hashes.push_back(texts.emplace_back(script_hash(plain)));
    if (key == "/index.html") {
      static const std::regex inline_script("<script>([\\s\\S]*?)</script>");
      for (std::sregex_iterator it(plain.begin(), plain.end(), inline_script), end; it != end; ++it)
        page_hashes.push_back(texts.emplace_back(script_hash((*it)[1].str())));
    }
  }
  pages.push_back({"/index.html", page_hashes});
  table = {files, hashes, pages};
  return table;
}

} // namespace bench
