// A deterministic zip writer: deflate at level 6, one fixed DOS time unless the caller sets
// another, the Unix mode in the external attributes, no extra fields and no ZIP64. Folder
// entries only when asked for. The same inputs always give the same bytes.
#pragma once

#include "base/archive/zip_error.hpp"

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace base::archive {

// The modification time of an entry in the zip's DOS date and time fields (two-second steps,
// years 1980 to 2107).
struct DosTimestamp {
  std::uint16_t time = 0;      // 00:00:00
  std::uint16_t date = 0x0021; // 1980-01-01
  bool operator==(const DosTimestamp&) const = default;
};

// The fields for a calendar time, clamped to the years DOS time can hold.
DosTimestamp dos_timestamp(std::chrono::sys_seconds at);

// An entry's data deflated ahead of writing, so that several entries can be compressed at once
// and still be written in order. Its bytes are those `add_bytes` would write for the same data.
struct DeflatedEntry {
  std::uint32_t crc = 0;
  std::uint64_t uncompressed = 0;
  std::vector<std::uint8_t> data; // raw deflate, level 6
};

std::expected<DeflatedEntry, ZipError> deflate_entry(std::span<const std::uint8_t> data);

// `deflate_entry` for a thread that deflates one entry after another: the deflate state and a
// scratch buffer are made once and reset between entries, which gives the same bytes as a
// fresh stream each time without allocating and clearing some 300 KB per entry.
class EntryDeflater {
public:
  EntryDeflater();
  ~EntryDeflater();
  EntryDeflater(const EntryDeflater&) = delete;
  EntryDeflater& operator=(const EntryDeflater&) = delete;

  std::expected<DeflatedEntry, ZipError> deflate(std::span<const std::uint8_t> data);

private:
  struct State;
  std::unique_ptr<State> state_;
};

class ZipWriter {
public:
  // Creates (or truncates) the archive file.
  static std::expected<ZipWriter, ZipError> create(const std::filesystem::path& path);
  ZipWriter(ZipWriter&& other) noexcept;
  ZipWriter& operator=(ZipWriter&&) = delete;
  ~ZipWriter();

  // The modification time of the entries added from now on.
  void set_timestamp(DosTimestamp timestamp) { timestamp_ = timestamp; }

  // `name` is stored as given ('/'-separated); `mode` holds the Unix permission bits. An empty
  // name, or one already in the archive, is refused (`InvalidArchive`), as is an entry or
  // archive too large for a zip without ZIP64 (`UnsupportedArchive`); `Io` is left to failed
  // reads and writes.
  std::expected<void, ZipError> add_bytes(std::string_view name, std::span<const std::uint8_t> data,
                                          std::uint32_t mode = 0644);
  // Writes an entry deflated by `deflate_entry`, refused as `add_bytes` would refuse it.
  std::expected<void, ZipError> add_deflated(std::string_view name, const DeflatedEntry& entry,
                                             std::uint32_t mode = 0644);
  // Streams a file from disk into the archive.
  std::expected<void, ZipError> add_file(std::string_view name, const std::filesystem::path& source,
                                         std::uint32_t mode = 0644);
  // Streams an entry's data from `read`, which fills the front of its buffer and gives the count
  // put there, 0 at the end; its failure fails the entry.
  using Reader = std::function<std::expected<std::size_t, ZipError>(std::span<std::uint8_t>)>;
  std::expected<void, ZipError> add_reader(std::string_view name, const Reader& read,
                                           std::uint32_t mode = 0644);
  // A folder entry (`name` ends in '/'), stored without data, with the folder type and `mode`.
  std::expected<void, ZipError> add_directory(std::string_view name, std::uint32_t mode = 0755);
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
    DosTimestamp timestamp;
    std::uint32_t type = 0100000; // a regular file; 0040000 for a folder
  };
  explicit ZipWriter(int fd) : fd_(fd) {}

  // Refuses an entry that may not be added now (finished, bad or repeated name, full archive).
  std::expected<void, ZipError> check_new_entry(std::string_view name) const;
  // Writes the local header of a new entry at the current position.
  std::expected<void, ZipError> write_local_header(const Record& record);
  // Feeds bytes from `next` (an empty piece ends) through deflate into the file.
  template <typename Next>
  std::expected<void, ZipError> add_stream(std::string_view name, std::uint32_t mode, Next next);
  std::expected<void, ZipError> write(const void* data, std::size_t size);

  int fd_ = -1;
  std::uint64_t position_ = 0;
  std::vector<Record> records_;
  std::unordered_set<std::string> names_;
  DosTimestamp timestamp_;
  bool finished_ = false;
};

} // namespace base::archive
