#include "base/archive/ppmd_decoder.hpp"

#include "base/archive/little_endian.hpp"

#include <archive.h>
#include <archive_entry.h>

namespace base::archive {
namespace {

// A local header describing just this entry, so that libarchive's streaming zip reader
// decodes the bytes that follow.
std::vector<std::uint8_t> local_header(const ZipEntry& entry) {
  bool zip64 = entry.compressed_size >= 0xFFFFFFFF || entry.uncompressed_size >= 0xFFFFFFFF;
  std::vector<std::uint8_t> out;
  put32(out, 0x04034b50);
  put16(out, zip64 ? 45 : 63);
  put16(out, 0);
  put16(out, kZipPpmd);
  put16(out, 0);
  put16(out, 0x21);
  put32(out, entry.crc32);
  put32(out, zip64 ? 0xFFFFFFFF : static_cast<std::uint32_t>(entry.compressed_size));
  put32(out, zip64 ? 0xFFFFFFFF : static_cast<std::uint32_t>(entry.uncompressed_size));
  put16(out, 1);
  put16(out, zip64 ? 20 : 0);
  out.push_back('x');
  if (zip64) {
    put16(out, 0x0001);
    put16(out, 16);
    put64(out, entry.uncompressed_size);
    put64(out, entry.compressed_size);
  }
  return out;
}

class PpmdDecoder final : public ZipDecoder {
public:
  PpmdDecoder(const ZipEntry& entry, std::unique_ptr<CompressedInput> input)
      : input_(std::move(input)), header_(local_header(entry)), archive_(archive_read_new()) {}
  ~PpmdDecoder() override { archive_read_free(archive_); }

  std::expected<void, ZipError> start() {
    if (archive_ == nullptr)
      return std::unexpected(ZipError::io_text("out of memory"));
    archive_read_support_format_zip_streamable(archive_);
    if (archive_read_open(archive_, this, nullptr, &PpmdDecoder::feed, nullptr) != ARCHIVE_OK)
      return std::unexpected(error());
    archive_entry* entry = nullptr;
    int rc = archive_read_next_header(archive_, &entry);
    if (rc != ARCHIVE_OK && rc != ARCHIVE_WARN)
      return std::unexpected(error());
    return {};
  }

  std::expected<std::size_t, ZipError> read(std::uint8_t* out, std::size_t size) override {
    if (failure_)
      return std::unexpected(*failure_);
    la_ssize_t n = archive_read_data(archive_, out, size);
    if (n >= 0)
      return static_cast<std::size_t>(n);
    if (failure_)
      return std::unexpected(*failure_);
    return std::unexpected(error());
  }

private:
  ZipError error() const {
    const char* text = archive_error_string(archive_);
    return ZipError::io_text(text ? text : "corrupt PPMd data");
  }

  static la_ssize_t feed(struct archive*, void* self_ptr, const void** buffer) {
    auto* self = static_cast<PpmdDecoder*>(self_ptr);
    if (!self->header_sent_) {
      self->header_sent_ = true;
      *buffer = self->header_.data();
      return static_cast<la_ssize_t>(self->header_.size());
    }
    auto bytes = self->input_->peek();
    if (!bytes) {
      self->failure_ = bytes.error();
      return -1;
    }
    *buffer = bytes->data();
    self->input_->consume(bytes->size());
    return static_cast<la_ssize_t>(bytes->size());
  }

  std::unique_ptr<CompressedInput> input_;
  std::vector<std::uint8_t> header_;
  bool header_sent_ = false;
  struct archive* archive_;
  std::optional<ZipError> failure_;
};

} // namespace

std::expected<std::unique_ptr<ZipDecoder>, ZipError>
make_ppmd_decoder(const ZipEntry& entry, std::unique_ptr<CompressedInput> input) {
  auto decoder = std::make_unique<PpmdDecoder>(entry, std::move(input));
  if (auto started = decoder->start(); !started)
    return std::unexpected(started.error());
  return decoder;
}

} // namespace base::archive
