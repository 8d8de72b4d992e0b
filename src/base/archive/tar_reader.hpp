// A reader of gzip-compressed tar archives. libarchive undoes the gzip layer; the tar
// headers are read here so that each entry keeps its raw type letter and a damaged header
// (bad checksum) stops the walk. GNU long names and pax paths and sizes apply to the entry
// after them; pax global headers are read and passed over, never returned as entries.
#pragma once

#include "base/archive/byte_source.hpp"
#include "base/archive/tar_error.hpp"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct archive;

namespace base::archive {

struct TarEntry {
  // The entry's path bytes: a pax path, else a GNU long name, else the header's (with the
  // ustar prefix).
  std::string path;
  // The header's type letter ('0', '\0', '5', '2', ...); '5' also for a regular entry whose
  // path ends in '/'.
  char type = '0';
  // The data's length: a pax size, else the header's.
  std::uint64_t size = 0;
  // The permission bits of the header's mode field.
  std::uint32_t mode = 0644;
  // Links: the target, from a GNU long link name or the header's link name field.
  std::string link_target;
};

// The name of a type letter as logs show it: "Regular", "Directory", "Link", "Symlink",
// "Char", "Block", "Fifo", "Continuous", "GNULongName", "GNULongLink", "GNUSparse",
// "XGlobalHeader", "XHeader", or "Other" with the letter.
std::string tar_type_name(char type);

class TarGzReader {
public:
  static std::expected<TarGzReader, TarError> open_file(const std::filesystem::path& path);
  static std::expected<TarGzReader, TarError> open_memory(std::span<const std::uint8_t> bytes);
  TarGzReader(TarGzReader&&) noexcept;
  TarGzReader& operator=(TarGzReader&&) noexcept;
  ~TarGzReader();

  // The next entry, skipping what is left of the current one; nothing at the archive's end.
  std::expected<std::optional<TarEntry>, TarError> next();
  // The current entry's data, piece by piece, pointing into the reader's buffers; an empty
  // piece at the entry's end.
  std::expected<std::span<const std::uint8_t>, TarError> read_data(std::size_t max);

private:
  explicit TarGzReader(struct ::archive* handle) : archive_(handle) {}
  static std::expected<TarGzReader, TarError> start(struct ::archive* handle, int open_rc);

  // Decompressed bytes, at most `max`, from the current block; empty at the end of stream.
  std::expected<std::span<const std::uint8_t>, TarError> pull(std::size_t max);
  std::expected<bool, TarError> read_exact(std::uint8_t* out, std::size_t size);
  std::expected<void, TarError> skip(std::uint64_t size);
  std::expected<std::string, TarError> read_body(std::uint64_t size);

  struct ::archive* archive_ = nullptr;
  std::span<const std::uint8_t> block_;
  bool stream_end_ = false;
  std::uint64_t data_left_ = 0;
  std::uint64_t padding_left_ = 0;
  bool finished_ = false;
};

} // namespace base::archive
