#include "webview/assets/embedded_assets.hpp"

#include <brotli/decode.h>

namespace webview {

EmbeddedAssets::EmbeddedAssets(EmbeddedAssetTable table) : table_(table) {
  for (std::size_t i = 0; i < table_.files.size(); ++i)
    files_.emplace(table_.files[i].key, i);
  for (std::size_t i = 0; i < table_.page_hashes.size(); ++i) {
    pages_.emplace(table_.page_hashes[i].page, i);
  }
}

std::optional<std::string> brotli_decompress(std::span<const std::uint8_t> compressed,
                                             std::size_t size_hint) {
  BrotliDecoderState* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  if (state == nullptr)
    return std::nullopt;
  std::string out;
  out.resize(size_hint > 0 ? size_hint : 4096);
  std::size_t available_in = compressed.size();
  const std::uint8_t* next_in = compressed.data();
  std::size_t written = 0;
  BrotliDecoderResult result = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
  while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
    if (written == out.size())
      out.resize(out.size() * 2);
    std::size_t available_out = out.size() - written;
    auto* next_out = reinterpret_cast<std::uint8_t*>(out.data() + written);
    result = BrotliDecoderDecompressStream(state, &available_in, &next_in, &available_out,
                                           &next_out, nullptr);
    written = out.size() - available_out;
  }
  BrotliDecoderDestroyInstance(state);
  if (result != BROTLI_DECODER_RESULT_SUCCESS || available_in != 0)
    return std::nullopt;
  out.resize(written);
  return out;
}

std::optional<std::string> EmbeddedAssets::get(std::string_view key) const {
  const auto it = files_.find(key);
  if (it == files_.end())
    return std::nullopt;
  const EmbeddedFile& file = table_.files[it->second];
  return brotli_decompress(file.compressed, file.plain_size);
}

bool EmbeddedAssets::contains(std::string_view key) const {
  return files_.contains(key);
}

std::vector<std::pair<std::string_view, std::span<const std::uint8_t>>>
EmbeddedAssets::list() const {
  std::vector<std::pair<std::string_view, std::span<const std::uint8_t>>> out;
  out.reserve(table_.files.size());
  for (const auto& file : table_.files)
    out.emplace_back(file.key, file.compressed);
  return out;
}

std::vector<std::string_view> EmbeddedAssets::script_hashes(std::string_view page) const {
  std::vector<std::string_view> out(table_.global_script_hashes.begin(),
                                    table_.global_script_hashes.end());
  if (const auto it = pages_.find(page); it != pages_.end()) {
    const auto& own = table_.page_hashes[it->second].hashes;
    out.insert(out.end(), own.begin(), own.end());
  }
  return out;
}

} // namespace webview
