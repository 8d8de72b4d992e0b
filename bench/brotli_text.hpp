// Brotli compression of a benchmark's own pages, as the asset tool stores the front-end.
#pragma once

#include <brotli/encode.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace bench {

inline std::string brotli_compress(std::string_view plain) {
  std::string out(BrotliEncoderMaxCompressedSize(plain.size()) + 64, '\0');
  std::size_t size = out.size();
  BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT, plain.size(),
                        reinterpret_cast<const uint8_t*>(plain.data()), &size,
                        reinterpret_cast<uint8_t*>(out.data()));
  out.resize(size);
  return out;
}

} // namespace bench
