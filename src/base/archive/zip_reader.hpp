// A zip archive reader: the central directory (ZIP64 included) with raw entry names and
// external attributes, and each entry's data decoded (stored, deflate, deflate64, bzip2,
// LZMA, XZ, zstd, PPMd) with its CRC-32 checked at the end.
#pragma once

#include "base/archive/byte_source.hpp"
#include "base/archive/zip_error.hpp"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace base::archive {

enum ZipMethod : std::uint16_t {
  kZipStored = 0,
  kZipDeflate = 8,
  kZipDeflate64 = 9,
  kZipBzip2 = 12,
  kZipLzma = 14,
  kZipZstdOld = 20,
  kZipZstd = 93,
  kZipXz = 95,
  kZipPpmd = 98,
};

struct ZipEntry {
  // The stored name, byte for byte.
  std::string name;
  std::uint16_t version_made_by = 0;
  std::uint16_t flags = 0;
  std::uint16_t method = 0;
  std::uint32_t crc32 = 0;
  std::uint64_t compressed_size = 0;
  std::uint64_t uncompressed_size = 0;
  std::uint32_t external_attributes = 0;
  std::uint64_t local_header_offset = 0;

  bool encrypted() const { return (flags & 1) != 0; }
  // The Unix mode in the upper half of the external attributes, when there is one.
  std::optional<std::uint32_t> unix_mode() const {
    if (external_attributes < 0x10000)
      return std::nullopt;
    return external_attributes >> 16;
  }
  bool is_symlink() const {
    auto mode = unix_mode();
    return mode && (*mode & 0170000) == 0120000;
  }
};

class ZipEntryReader;

class ZipArchive {
public:
  // Failing to open the file is a `ZipError::Kind::Io`; a bad directory is InvalidArchive or
  // UnsupportedArchive.
  static std::expected<ZipArchive, ZipError> open_file(const std::filesystem::path& path);
  static std::expected<ZipArchive, ZipError> open(std::unique_ptr<ByteSource> source);

  ZipArchive(ZipArchive&&) noexcept;
  ZipArchive& operator=(ZipArchive&&) noexcept;
  ~ZipArchive();

  std::size_t size() const { return entries_.size(); }
  const ZipEntry& entry(std::size_t index) const { return entries_[index]; }

  // Checks the entry (encryption, method, local header, that its data overlaps no other
  // entry) and returns a reader of its data.
  std::expected<ZipEntryReader, ZipError> open_entry(std::size_t index);

private:
  ZipArchive(std::shared_ptr<ByteSource> source, std::vector<ZipEntry> entries);
  std::shared_ptr<ByteSource> source_;
  std::vector<ZipEntry> entries_;
  // Every entry's local header offset, in ascending order.
  std::vector<std::uint64_t> header_offsets_;
};

class ZipDecoder;

// Streams one entry's decoded bytes. Never yields more than the entry's stated size; the
// CRC-32 is checked when the end is reached, a mismatch failing the read with the I/O
// error "Invalid checksum".
class ZipEntryReader {
public:
  ZipEntryReader(ZipEntryReader&&) noexcept;
  ZipEntryReader& operator=(ZipEntryReader&&) noexcept;
  ~ZipEntryReader();

  // Up to `size` bytes; 0 only at the verified end of the entry.
  std::expected<std::size_t, ZipError> read(void* out, std::size_t size);

private:
  friend class ZipArchive;
  ZipEntryReader(std::unique_ptr<ZipDecoder> decoder, const ZipEntry& entry);
  std::unique_ptr<ZipDecoder> decoder_;
  std::uint64_t expected_size_;
  std::uint32_t expected_crc_;
  std::uint64_t produced_ = 0;
  std::uint32_t crc_ = 0;
  bool done_ = false;
};

} // namespace base::archive
