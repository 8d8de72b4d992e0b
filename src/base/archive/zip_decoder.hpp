// The per-method decoders behind ZipEntryReader, and the compressed input they pull from.
#pragma once

#include "base/archive/byte_source.hpp"
#include "base/archive/zip_error.hpp"
#include "base/archive/zip_reader.hpp"

#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <vector>

namespace base::archive {

// The compressed bytes of one entry, read from the source in large pieces.
class CompressedInput {
public:
  CompressedInput(std::shared_ptr<ByteSource> source, std::uint64_t offset, std::uint64_t size);

  // The bytes available now, refilling when none are; empty at the end of the data.
  std::expected<std::span<const std::uint8_t>, ZipError> peek();
  void consume(std::size_t count) { position_ += count; }
  bool at_end() const { return position_ == filled_ && remaining_ == 0; }

private:
  std::shared_ptr<ByteSource> source_;
  std::uint64_t offset_;
  std::uint64_t remaining_;
  std::vector<std::uint8_t> buffer_;
  std::size_t position_ = 0;
  std::size_t filled_ = 0;
};

class ZipDecoder {
public:
  virtual ~ZipDecoder() = default;
  // Up to `size` decoded bytes; 0 when the compressed stream has ended.
  virtual std::expected<std::size_t, ZipError> read(std::uint8_t* out, std::size_t size) = 0;
};

// The decoder for the entry's method, or UnsupportedArchive.
std::expected<std::unique_ptr<ZipDecoder>, ZipError>
make_zip_decoder(const ZipEntry& entry, std::unique_ptr<CompressedInput> input,
                 std::shared_ptr<ByteSource> source, std::uint64_t data_offset);

bool zip_method_supported(std::uint16_t method);

} // namespace base::archive
