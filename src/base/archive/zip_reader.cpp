#include "base/archive/zip_reader.hpp"

#include "base/archive/zip_decoder.hpp"

#include <algorithm>
#include <cstring>
#include <zlib.h>

namespace base::archive {
namespace {

constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr std::uint32_t kZip64EndSignature = 0x06064b50;
constexpr std::uint32_t kCentralSignature = 0x02014b50;
constexpr std::uint32_t kLocalSignature = 0x04034b50;
constexpr std::size_t kEndSize = 22;
constexpr std::size_t kMaxComment = 0xFFFF;

std::uint16_t u16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
std::uint32_t u32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint64_t u64(const std::uint8_t* p) {
  return static_cast<std::uint64_t>(u32(p)) | (static_cast<std::uint64_t>(u32(p + 4)) << 32);
}

std::expected<std::vector<std::uint8_t>, ZipError>
read_exact(ByteSource& source, std::uint64_t offset, std::uint64_t size) {
  if (offset > source.size() || size > source.size() - offset)
    return std::unexpected(ZipError::invalid("Archive is truncated"));
  std::vector<std::uint8_t> out(size);
  auto n = source.read_at(offset, out.data(), out.size());
  if (!n)
    return std::unexpected(ZipError::io(n.error()));
  if (*n != size)
    return std::unexpected(ZipError::invalid("Archive is truncated"));
  return out;
}

struct Directory {
  std::uint64_t entries = 0;
  std::uint64_t size = 0;
  std::uint64_t offset = 0;
  // Where the end records begin: the central directory must end there.
  std::uint64_t end_position = 0;
};

std::expected<Directory, ZipError> find_directory(ByteSource& source) {
  const std::uint64_t total = source.size();
  if (total < kEndSize)
    return std::unexpected(ZipError::invalid("Could not find central directory end"));
  const std::uint64_t tail_size = std::min<std::uint64_t>(total, kEndSize + kMaxComment);
  auto tail = read_exact(source, total - tail_size, tail_size);
  if (!tail)
    return std::unexpected(tail.error());
  const std::uint8_t* t = tail->data();
  std::optional<std::size_t> found;
  for (std::size_t i = tail_size - kEndSize + 1; i-- > 0;) {
    if (u32(t + i) == kEndSignature) {
      found = i;
      break;
    }
  }
  if (!found)
    return std::unexpected(ZipError::invalid("Could not find central directory end"));
  const std::uint8_t* e = t + *found;
  const std::uint64_t end_offset = total - tail_size + *found;
  std::uint16_t disk = u16(e + 4), directory_disk = u16(e + 6);
  Directory dir{u16(e + 10), u32(e + 12), u32(e + 16), end_offset};
  std::uint16_t disk_entries = u16(e + 8);

  // The ZIP64 end record, located through the locator just before the classic record.
  if (end_offset >= 20) {
    auto locator = read_exact(source, end_offset - 20, 20);
    if (locator && u32(locator->data()) == kZip64LocatorSignature) {
      std::uint64_t record_offset = u64(locator->data() + 8);
      if (u32(locator->data() + 16) > 1)
        return std::unexpected(
            ZipError::unsupported("Support for multi-disk files is not implemented"));
      auto record = read_exact(source, record_offset, 56);
      if (!record || u32(record->data()) != kZip64EndSignature)
        return std::unexpected(ZipError::invalid("Invalid zip64 end of central directory record"));
      const std::uint8_t* r = record->data();
      if (u32(r + 16) != 0 || u32(r + 20) != 0 || u64(r + 24) != u64(r + 32))
        return std::unexpected(
            ZipError::unsupported("Support for multi-disk files is not implemented"));
      return Directory{u64(r + 32), u64(r + 40), u64(r + 48), record_offset};
    }
  }
  if (disk != 0 || directory_disk != 0 || disk_entries != dir.entries)
    return std::unexpected(
        ZipError::unsupported("Support for multi-disk files is not implemented"));
  return dir;
}

std::expected<std::vector<ZipEntry>, ZipError> read_directory(ByteSource& source,
                                                              const Directory& dir) {
  if (dir.offset > dir.end_position || dir.size > dir.end_position - dir.offset) {
    return std::unexpected(ZipError::invalid("Invalid central directory size or offset"));
  }
  // Bytes in front of the archive (a self-extracting stub) shift every stored offset.
  const std::uint64_t shift = dir.end_position - (dir.offset + dir.size);
  auto bytes = read_exact(source, dir.offset + shift, dir.size);
  if (!bytes)
    return std::unexpected(bytes.error());
  std::vector<ZipEntry> entries;
  entries.reserve(std::min<std::uint64_t>(dir.entries, dir.size / 46));
  std::size_t pos = 0;
  const std::uint8_t* b = bytes->data();
  for (std::uint64_t i = 0; i < dir.entries; ++i) {
    if (pos + 46 > bytes->size() || u32(b + pos) != kCentralSignature)
      return std::unexpected(ZipError::invalid("Invalid Central Directory header"));
    const std::uint8_t* h = b + pos;
    ZipEntry entry;
    entry.version_made_by = u16(h + 4);
    entry.flags = u16(h + 8);
    entry.method = u16(h + 10);
    entry.crc32 = u32(h + 16);
    entry.compressed_size = u32(h + 20);
    entry.uncompressed_size = u32(h + 24);
    std::size_t name_size = u16(h + 28), extra_size = u16(h + 30), comment_size = u16(h + 32);
    entry.external_attributes = u32(h + 38);
    entry.local_header_offset = u32(h + 42);
    if (pos + 46 + name_size + extra_size + comment_size > bytes->size())
      return std::unexpected(ZipError::invalid("Invalid Central Directory header"));
    entry.name.assign(reinterpret_cast<const char*>(h + 46), name_size);

    const std::uint8_t* extra = h + 46 + name_size;
    for (std::size_t k = 0; k + 4 <= extra_size;) {
      std::uint16_t id = u16(extra + k), size = u16(extra + k + 2);
      if (k + 4 + size > extra_size)
        break;
      if (id == 0x0001) {
        const std::uint8_t* field = extra + k + 4;
        std::size_t left = size;
        auto take = [&](std::uint64_t& value) {
          if (left >= 8) {
            value = u64(field);
            field += 8;
            left -= 8;
          }
        };
        if (entry.uncompressed_size == 0xFFFFFFFF)
          take(entry.uncompressed_size);
        if (entry.compressed_size == 0xFFFFFFFF)
          take(entry.compressed_size);
        if (entry.local_header_offset == 0xFFFFFFFF)
          take(entry.local_header_offset);
      }
      k += 4 + size;
    }
    entry.local_header_offset += shift;
    entries.push_back(std::move(entry));
    pos += 46 + name_size + extra_size + comment_size;
  }
  return entries;
}

} // namespace

ZipArchive::ZipArchive(std::shared_ptr<ByteSource> source, std::vector<ZipEntry> entries)
    : source_(std::move(source)), entries_(std::move(entries)) {
  header_offsets_.reserve(entries_.size());
  for (const ZipEntry& entry : entries_)
    header_offsets_.push_back(entry.local_header_offset);
  std::sort(header_offsets_.begin(), header_offsets_.end());
}
ZipArchive::ZipArchive(ZipArchive&&) noexcept = default;
ZipArchive& ZipArchive::operator=(ZipArchive&&) noexcept = default;
ZipArchive::~ZipArchive() = default;

std::expected<ZipArchive, ZipError> ZipArchive::open_file(const std::filesystem::path& path) {
  auto source = open_file_source(path);
  if (!source)
    return std::unexpected(ZipError::io(source.error()));
  return open(std::move(*source));
}

std::expected<ZipArchive, ZipError> ZipArchive::open(std::unique_ptr<ByteSource> source) {
  auto dir = find_directory(*source);
  if (!dir)
    return std::unexpected(dir.error());
  auto entries = read_directory(*source, *dir);
  if (!entries)
    return std::unexpected(entries.error());
  return ZipArchive(std::shared_ptr<ByteSource>(std::move(source)), std::move(*entries));
}

std::expected<ZipEntryReader, ZipError> ZipArchive::open_entry(std::size_t index) {
  const ZipEntry& entry = entries_.at(index);
  if (entry.encrypted())
    return std::unexpected(
        ZipError{ZipError::Kind::PasswordRequired, "Password required to decrypt file"});
  if (!zip_method_supported(entry.method))
    return std::unexpected(ZipError::unsupported("Compression method not supported"));
  auto header = read_exact(*source_, entry.local_header_offset, 30);
  if (!header || u32(header->data()) != kLocalSignature)
    return std::unexpected(ZipError::invalid("Invalid local file header"));
  std::uint64_t data_offset =
      entry.local_header_offset + 30 + u16(header->data() + 26) + u16(header->data() + 28);
  if (data_offset > source_->size() || entry.compressed_size > source_->size() - data_offset)
    return std::unexpected(ZipError::invalid("Invalid local file header"));
  // Entries that share their data let a small archive unpack to any size (the classic zip
  // bomb): each entry's header and data must end before the next entry's header begins.
  auto [first_same, after_same] =
      std::equal_range(header_offsets_.begin(), header_offsets_.end(), entry.local_header_offset);
  if (after_same - first_same > 1 ||
      (after_same != header_offsets_.end() &&
       (data_offset > *after_same || entry.compressed_size > *after_same - data_offset)))
    return std::unexpected(ZipError::invalid("Overlapping entries"));
  auto input = std::make_unique<CompressedInput>(source_, data_offset, entry.compressed_size);
  auto decoder = make_zip_decoder(entry, std::move(input), source_, data_offset);
  if (!decoder)
    return std::unexpected(decoder.error());
  return ZipEntryReader(std::move(*decoder), entry);
}

ZipEntryReader::ZipEntryReader(std::unique_ptr<ZipDecoder> decoder, const ZipEntry& entry)
    : decoder_(std::move(decoder)), expected_size_(entry.uncompressed_size),
      expected_crc_(entry.crc32) {}
ZipEntryReader::ZipEntryReader(ZipEntryReader&&) noexcept = default;
ZipEntryReader& ZipEntryReader::operator=(ZipEntryReader&&) noexcept = default;
ZipEntryReader::~ZipEntryReader() = default;

std::expected<std::size_t, ZipError> ZipEntryReader::read(void* out, std::size_t size) {
  if (done_ || size == 0)
    return 0;
  if (produced_ == expected_size_) {
    if (crc_ != expected_crc_)
      return std::unexpected(ZipError::io_text("Invalid checksum"));
    done_ = true;
    return 0;
  }
  std::size_t want =
      static_cast<std::size_t>(std::min<std::uint64_t>(size, expected_size_ - produced_));
  auto* bytes = static_cast<std::uint8_t*>(out);
  auto n = decoder_->read(bytes, want);
  if (!n)
    return std::unexpected(n.error());
  if (*n == 0)
    return std::unexpected(ZipError::io_text("Unexpected end of compressed data"));
  crc_ = static_cast<std::uint32_t>(crc32_z(crc_, bytes, *n));
  produced_ += *n;
  return *n;
}

} // namespace base::archive
