#include "base/archive/zip_decoder.hpp"

#include "base/archive/deflate64.hpp"
#include "base/archive/ppmd_decoder.hpp"

#include <bzlib.h>
#include <cstring>
#include <lzma.h>
#include <zlib.h>
#include <zstd.h>

namespace base::archive {
namespace {

constexpr std::size_t kInputBuffer = 256 * 1024;

class StoredDecoder final : public ZipDecoder {
public:
  explicit StoredDecoder(std::unique_ptr<CompressedInput> input) : input_(std::move(input)) {}
  std::expected<std::size_t, ZipError> read(std::uint8_t* out, std::size_t size) override {
    auto bytes = input_->peek();
    if (!bytes)
      return std::unexpected(bytes.error());
    std::size_t n = std::min(size, bytes->size());
    if (n > 0)
      std::memcpy(out, bytes->data(), n);
    input_->consume(n);
    return n;
  }

private:
  std::unique_ptr<CompressedInput> input_;
};

class InflateDecoder final : public ZipDecoder {
public:
  explicit InflateDecoder(std::unique_ptr<CompressedInput> input) : input_(std::move(input)) {
    std::memset(&stream_, 0, sizeof stream_);
    ok_ = inflateInit2(&stream_, -MAX_WBITS) == Z_OK;
  }
  ~InflateDecoder() override {
    if (ok_)
      inflateEnd(&stream_);
  }
  std::expected<std::size_t, ZipError> read(std::uint8_t* out, std::size_t size) override {
    if (!ok_)
      return std::unexpected(ZipError::io_text("Could not start the deflate decoder"));
    if (ended_)
      return 0;
    stream_.next_out = out;
    stream_.avail_out = static_cast<uInt>(std::min<std::size_t>(size, 1u << 30));
    while (stream_.avail_out > 0) {
      auto bytes = input_->peek();
      if (!bytes)
        return std::unexpected(bytes.error());
      stream_.next_in = const_cast<Bytef*>(bytes->data());
      stream_.avail_in = static_cast<uInt>(bytes->size());
      int rc = inflate(&stream_, Z_NO_FLUSH);
      input_->consume(bytes->size() - stream_.avail_in);
      if (rc == Z_STREAM_END) {
        ended_ = true;
        break;
      }
      if (rc == Z_BUF_ERROR && bytes->empty())
        break; // truncated: the caller sees a short stream
      if (rc != Z_OK && rc != Z_BUF_ERROR)
        return std::unexpected(
            ZipError::io_text(stream_.msg ? stream_.msg : "corrupt deflate stream"));
      if (stream_.next_out != out)
        break;
    }
    return static_cast<std::size_t>(stream_.next_out - out);
  }

private:
  std::unique_ptr<CompressedInput> input_;
  z_stream stream_;
  bool ok_ = false;
  bool ended_ = false;
};

class Bzip2Decoder final : public ZipDecoder {
public:
  explicit Bzip2Decoder(std::unique_ptr<CompressedInput> input) : input_(std::move(input)) {
    std::memset(&stream_, 0, sizeof stream_);
    ok_ = BZ2_bzDecompressInit(&stream_, 0, 0) == BZ_OK;
  }
  ~Bzip2Decoder() override {
    if (ok_)
      BZ2_bzDecompressEnd(&stream_);
  }
  std::expected<std::size_t, ZipError> read(std::uint8_t* out, std::size_t size) override {
    if (!ok_)
      return std::unexpected(ZipError::io_text("Could not start the bzip2 decoder"));
    if (ended_)
      return 0;
    stream_.next_out = reinterpret_cast<char*>(out);
    stream_.avail_out = static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30));
    while (stream_.avail_out > 0) {
      auto bytes = input_->peek();
      if (!bytes)
        return std::unexpected(bytes.error());
      if (bytes->empty())
        break;
      stream_.next_in = const_cast<char*>(reinterpret_cast<const char*>(bytes->data()));
      stream_.avail_in = static_cast<unsigned>(bytes->size());
      int rc = BZ2_bzDecompress(&stream_);
      input_->consume(bytes->size() - stream_.avail_in);
      if (rc == BZ_STREAM_END) {
        ended_ = true;
        break;
      }
      if (rc != BZ_OK)
        return std::unexpected(ZipError::io_text(fmt_bzip2_error(rc)));
      if (reinterpret_cast<std::uint8_t*>(stream_.next_out) != out)
        break;
    }
    return static_cast<std::size_t>(reinterpret_cast<std::uint8_t*>(stream_.next_out) - out);
  }

private:
  static std::string fmt_bzip2_error(int rc) {
    switch (rc) {
    case BZ_DATA_ERROR: return "bzip2 data integrity error";
    case BZ_DATA_ERROR_MAGIC: return "bzip2 stream has a bad signature";
    case BZ_MEM_ERROR: return "out of memory in the bzip2 decoder";
    default: return "bzip2 decoder error " + std::to_string(rc);
    }
  }
  std::unique_ptr<CompressedInput> input_;
  bz_stream stream_;
  bool ok_ = false;
  bool ended_ = false;
};

std::string lzma_error_text(lzma_ret rc) {
  switch (rc) {
  case LZMA_MEM_ERROR: return "out of memory in the LZMA decoder";
  case LZMA_FORMAT_ERROR: return "LZMA stream has an unknown format";
  case LZMA_OPTIONS_ERROR: return "unsupported LZMA options";
  case LZMA_DATA_ERROR: return "corrupt LZMA data";
  case LZMA_BUF_ERROR: return "truncated LZMA data";
  default: return "LZMA decoder error " + std::to_string(static_cast<int>(rc));
  }
}

// Both XZ streams and raw LZMA (the zip form with its own small header) run on liblzma.
class LzmaDecoder final : public ZipDecoder {
public:
  LzmaDecoder(std::unique_ptr<CompressedInput> input, lzma_stream stream)
      : input_(std::move(input)), stream_(stream) {}
  ~LzmaDecoder() override { lzma_end(&stream_); }
  std::expected<std::size_t, ZipError> read(std::uint8_t* out, std::size_t size) override {
    if (ended_)
      return 0;
    stream_.next_out = out;
    stream_.avail_out = size;
    while (stream_.avail_out > 0) {
      auto bytes = input_->peek();
      if (!bytes)
        return std::unexpected(bytes.error());
      stream_.next_in = bytes->data();
      stream_.avail_in = bytes->size();
      lzma_ret rc = lzma_code(&stream_, bytes->empty() ? LZMA_FINISH : LZMA_RUN);
      input_->consume(bytes->size() - stream_.avail_in);
      if (rc == LZMA_STREAM_END) {
        ended_ = true;
        break;
      }
      if (rc == LZMA_BUF_ERROR && bytes->empty())
        break;
      if (rc != LZMA_OK)
        return std::unexpected(ZipError::io_text(lzma_error_text(rc)));
      if (stream_.next_out != out)
        break;
      if (bytes->empty())
        break;
    }
    return static_cast<std::size_t>(stream_.next_out - out);
  }

private:
  std::unique_ptr<CompressedInput> input_;
  lzma_stream stream_;
  bool ended_ = false;
};

class ZstdDecoder final : public ZipDecoder {
public:
  explicit ZstdDecoder(std::unique_ptr<CompressedInput> input)
      : input_(std::move(input)), context_(ZSTD_createDStream()) {}
  ~ZstdDecoder() override { ZSTD_freeDStream(context_); }
  std::expected<std::size_t, ZipError> read(std::uint8_t* out, std::size_t size) override {
    if (context_ == nullptr)
      return std::unexpected(ZipError::io_text("Could not start the zstd decoder"));
    ZSTD_outBuffer output{out, size, 0};
    while (output.pos < output.size) {
      auto bytes = input_->peek();
      if (!bytes)
        return std::unexpected(bytes.error());
      if (bytes->empty())
        break;
      ZSTD_inBuffer in{bytes->data(), bytes->size(), 0};
      std::size_t rc = ZSTD_decompressStream(context_, &output, &in);
      input_->consume(in.pos);
      if (ZSTD_isError(rc))
        return std::unexpected(ZipError::io_text(ZSTD_getErrorName(rc)));
      if (output.pos > 0)
        break;
    }
    return output.pos;
  }

private:
  std::unique_ptr<CompressedInput> input_;
  ZSTD_DStream* context_;
};

class Deflate64Adapter final : public ZipDecoder {
public:
  explicit Deflate64Adapter(std::unique_ptr<CompressedInput> input)
      : input_(std::move(input)),
        decoder_([this]() -> std::expected<std::span<const std::uint8_t>, ZipError> {
          auto bytes = input_->peek();
          if (!bytes)
            return std::unexpected(bytes.error());
          input_->consume(bytes->size());
          return *bytes;
        }) {}
  std::expected<std::size_t, ZipError> read(std::uint8_t* out, std::size_t size) override {
    return decoder_.read(out, size);
  }

private:
  std::unique_ptr<CompressedInput> input_;
  Deflate64Decoder decoder_;
};

std::expected<std::unique_ptr<ZipDecoder>, ZipError>
make_lzma_decoder(const ZipEntry& entry, std::unique_ptr<CompressedInput> input) {
  lzma_stream stream = LZMA_STREAM_INIT;
  if (entry.method == kZipXz) {
    lzma_ret rc = lzma_stream_decoder(&stream, UINT64_MAX, 0);
    if (rc != LZMA_OK)
      return std::unexpected(ZipError::io_text(lzma_error_text(rc)));
    return std::make_unique<LzmaDecoder>(std::move(input), stream);
  }
  // The zip form: a 2-byte version, a 2-byte size of the properties, then the properties.
  std::uint8_t header[4 + 5];
  std::size_t have = 0;
  while (have < sizeof header) {
    auto bytes = input->peek();
    if (!bytes)
      return std::unexpected(bytes.error());
    if (bytes->empty())
      return std::unexpected(ZipError::io_text("truncated LZMA header"));
    std::size_t n = std::min(bytes->size(), sizeof header - have);
    std::memcpy(header + have, bytes->data(), n);
    input->consume(n);
    have += n;
  }
  if ((header[2] | (header[3] << 8)) != 5)
    return std::unexpected(ZipError::io_text("unsupported LZMA properties size"));
  lzma_filter filters[2];
  filters[0].id = LZMA_FILTER_LZMA1;
  filters[0].options = nullptr;
  filters[1].id = LZMA_VLI_UNKNOWN;
  filters[1].options = nullptr;
  lzma_ret rc = lzma_properties_decode(&filters[0], nullptr, header + 4, 5);
  if (rc != LZMA_OK)
    return std::unexpected(ZipError::io_text(lzma_error_text(rc)));
  rc = lzma_raw_decoder(&stream, filters);
  free(filters[0].options);
  if (rc != LZMA_OK)
    return std::unexpected(ZipError::io_text(lzma_error_text(rc)));
  return std::make_unique<LzmaDecoder>(std::move(input), stream);
}

} // namespace

CompressedInput::CompressedInput(std::shared_ptr<ByteSource> source, std::uint64_t offset,
                                 std::uint64_t size)
    : source_(std::move(source)), offset_(offset), remaining_(size),
      buffer_(static_cast<std::size_t>(std::min<std::uint64_t>(size, kInputBuffer))) {}

std::expected<std::span<const std::uint8_t>, ZipError> CompressedInput::peek() {
  if (position_ == filled_ && remaining_ > 0) {
    std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(remaining_, buffer_.size()));
    auto n = source_->read_at(offset_, buffer_.data(), want);
    if (!n)
      return std::unexpected(ZipError::io(n.error()));
    if (*n == 0)
      return std::unexpected(ZipError::io_text("Unexpected end of archive"));
    offset_ += *n;
    remaining_ -= *n;
    position_ = 0;
    filled_ = *n;
  }
  return std::span<const std::uint8_t>(buffer_.data() + position_, filled_ - position_);
}

bool zip_method_supported(std::uint16_t method) {
  switch (method) {
  case kZipStored:
  case kZipDeflate:
  case kZipDeflate64:
  case kZipBzip2:
  case kZipLzma:
  case kZipZstdOld:
  case kZipZstd:
  case kZipXz:
  case kZipPpmd: return true;
  default: return false;
  }
}

std::expected<std::unique_ptr<ZipDecoder>, ZipError>
make_zip_decoder(const ZipEntry& entry, std::unique_ptr<CompressedInput> input,
                 std::shared_ptr<ByteSource> source, std::uint64_t data_offset) {
  switch (entry.method) {
  case kZipStored: return std::make_unique<StoredDecoder>(std::move(input));
  case kZipDeflate: return std::make_unique<InflateDecoder>(std::move(input));
  case kZipDeflate64: return std::make_unique<Deflate64Adapter>(std::move(input));
  case kZipBzip2: return std::make_unique<Bzip2Decoder>(std::move(input));
  case kZipLzma:
  case kZipXz: return make_lzma_decoder(entry, std::move(input));
  case kZipZstdOld:
  case kZipZstd: return std::make_unique<ZstdDecoder>(std::move(input));
  case kZipPpmd: return make_ppmd_decoder(entry, std::move(input));
  default: return std::unexpected(ZipError::unsupported("Compression method not supported"));
  }
}

} // namespace base::archive
