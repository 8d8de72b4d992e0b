// A deterministic zip writer: deflate at level 6, one fixed DOS time, the Unix mode in the
// external attributes, no extra fields, no folder entries and no ZIP64. The same inputs
// always give the same bytes.
#pragma once

#include "base/archive/zip_error.hpp"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace base::archive {

class ZipWriter {
public:
  // Creates (or truncates) the archive file.
  static std::expected<ZipWriter, ZipError> create(const std::filesystem::path& path);
  ZipWriter(ZipWriter&& other) noexcept;
  ZipWriter& operator=(ZipWriter&&) = delete;
  ~ZipWriter();

  // `name` is stored as given ('/'-separated); `mode` holds the Unix permission bits.
  std::expected<void, ZipError> add_bytes(std::string_view name, std::span<const std::uint8_t> data,
                                          std::uint32_t mode = 0644);
  // Streams a file from disk into the archive.
  std::expected<void, ZipError> add_file(std::string_view name, const std::filesystem::path& source,
                                         std::uint32_t mode = 0644);
  // Writes the central directory; the writer takes no more entries afterwards.
  std::expected<void, ZipError> finish();

private:
  struct Record {
    std::string name;
    std::uint32_t crc = 0;
    std::uint32_t compressed = 0;
    std::uint32_t uncompressed = 0;
    std::uint32_t mode = 0;
    std::uint32_t offset = 0;
    std::uint16_t method = 8;
  };
  explicit ZipWriter(int fd) : fd_(fd) {}

  // Feeds bytes from `next` (an empty piece ends) through deflate into the file.
  template <typename Next>
  std::expected<void, ZipError> add_stream(std::string_view name, std::uint32_t mode, Next next);
  std::expected<void, ZipError> write(const void* data, std::size_t size);

  int fd_ = -1;
  std::uint64_t position_ = 0;
  std::vector<Record> records_;
  bool finished_ = false;
};

} // namespace base::archive
