// Fuzz inputs for the tar.gz readers. Mutations of compressed bytes almost never make a valid
// gzip stream, so an input that is not gzip already is taken as the tar itself and compressed
// here: the fuzzer then explores the tar headers instead of the checksum of the gzip layer.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

namespace fuzz {

inline bool is_gzip(std::span<const std::uint8_t> input) {
  return input.size() >= 2 && input[0] == 0x1F && input[1] == 0x8B;
}

// Level 1 with the smallest window and state: the compression only has to be valid. One
// compressor serves every run (reset, not made again), since the fuzzer calls this thousands
// of times a second.
inline std::vector<std::uint8_t> gzip_fast(std::span<const std::uint8_t> input) {
  static z_stream* stream = [] {
    auto* made = new z_stream{};
    if (deflateInit2(made, 1, Z_DEFLATED, 9 + 16, 1, Z_DEFAULT_STRATEGY) != Z_OK)
      std::abort();
    return made;
  }();
  if (deflateReset(stream) != Z_OK)
    std::abort();
  std::vector<std::uint8_t> out(deflateBound(stream, input.size()) + 32);
  stream->next_in = const_cast<Bytef*>(input.data());
  stream->avail_in = static_cast<uInt>(input.size());
  stream->next_out = out.data();
  stream->avail_out = static_cast<uInt>(out.size());
  deflate(stream, Z_FINISH);
  out.resize(stream->total_out);
  return out;
}

} // namespace fuzz
