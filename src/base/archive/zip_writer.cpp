#include "base/archive/zip_writer.hpp"

#include "base/archive/little_endian.hpp"
#include "platform/fs/file.hpp"

#include <cstring>
#include <zlib.h>

namespace base::archive {
namespace {

constexpr std::uint16_t kVersionNeeded = 20;
constexpr std::uint16_t kVersionMadeBy = (3 << 8) | 20; // Unix, 2.0
constexpr std::uint16_t kUtf8Flag = 1 << 11;
constexpr std::size_t kChunk = 256 * 1024;

bool is_ascii(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80)
      return false;
  return true;
}

} // namespace

DosTimestamp dos_timestamp(std::chrono::sys_seconds at) {
  using namespace std::chrono;
  const auto day = floor<days>(at);
  const year_month_day date(day);
  const hh_mm_ss time(at - day);
  const int year = static_cast<int>(date.year());
  if (year < 1980)
    return {};
  if (year > 2107)
    return {0xBF7D, 0xFF9F}; // 2107-12-31 23:59:58
  return {
      static_cast<std::uint16_t>((time.hours().count() << 11) | (time.minutes().count() << 5) |
                                 (time.seconds().count() / 2)),
      static_cast<std::uint16_t>(((year - 1980) << 9) | (static_cast<unsigned>(date.month()) << 5) |
                                 static_cast<unsigned>(date.day())),
  };
}

std::expected<ZipWriter, ZipError> ZipWriter::create(const std::filesystem::path& path) {
  auto fd = platform::fs::open_write(path, 0644);
  if (!fd)
    return std::unexpected(ZipError::io(fd.error()));
  return ZipWriter(fd->release());
}

ZipWriter::ZipWriter(ZipWriter&& other) noexcept
    : fd_(other.fd_), position_(other.position_), records_(std::move(other.records_)),
      names_(std::move(other.names_)), timestamp_(other.timestamp_), finished_(other.finished_) {
  other.fd_ = -1;
}

ZipWriter::~ZipWriter() {
  platform::UniqueFd owned(fd_);
}

std::expected<void, ZipError> ZipWriter::write(const void* data, std::size_t size) {
  const auto* bytes = static_cast<const char*>(data);
  while (size > 0) {
    auto n = platform::fs::write_some(fd_, bytes, size);
    if (!n)
      return std::unexpected(ZipError::io(n.error()));
    if (*n == 0)
      return std::unexpected(ZipError::io(std::make_error_code(std::errc::io_error)));
    bytes += *n;
    size -= *n;
    position_ += *n;
  }
  return {};
}

std::expected<void, ZipError> ZipWriter::check_new_entry(std::string_view name) const {
  if (finished_ || fd_ < 0)
    return std::unexpected(ZipError::invalid("the archive is finished"));
  if (name.size() > 0xFFFF)
    return std::unexpected(ZipError::invalid("entry name too long"));
  if (records_.size() >= 0xFFFF || position_ >= 0xFFFFFFFF)
    return std::unexpected(ZipError::unsupported("archive too large for a zip without ZIP64"));
  if (name.empty())
    return std::unexpected(ZipError::invalid("empty file name"));
  if (names_.contains(std::string(name)))
    return std::unexpected(ZipError::invalid("Duplicate filename: " + std::string(name)));
  return {};
}

std::expected<void, ZipError> ZipWriter::write_local_header(const Record& record) {
  std::vector<std::uint8_t> header;
  header.reserve(30 + record.name.size());
  put32(header, 0x04034b50);
  put16(header, kVersionNeeded);
  put16(header, is_ascii(record.name) ? 0 : kUtf8Flag);
  put16(header, record.method);
  put16(header, record.timestamp.time);
  put16(header, record.timestamp.date);
  put32(header, record.crc);
  put32(header, record.compressed);
  put32(header, record.uncompressed);
  put16(header, static_cast<std::uint32_t>(record.name.size()));
  put16(header, 0);
  header.insert(header.end(), record.name.begin(), record.name.end());
  return write(header.data(), header.size());
}

template <typename Next>
std::expected<void, ZipError> ZipWriter::add_stream(std::string_view name, std::uint32_t mode,
                                                    Next next) {
  if (auto allowed = check_new_entry(name); !allowed)
    return allowed;
  Record record{std::string(name), 0, 0, 0, mode & 07777, static_cast<std::uint32_t>(position_), 8,
                timestamp_};
  const std::uint64_t header_offset = position_;

  // The local header is written with zero sizes and patched once they are known.
  if (auto w = write_local_header(record); !w)
    return w;

  z_stream stream{};
  if (deflateInit2(&stream, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    return std::unexpected(ZipError::io_text("could not start deflate"));
  std::vector<std::uint8_t> out(kChunk);
  std::uint64_t compressed = 0, uncompressed = 0;
  std::uint32_t crc = 0;
  std::expected<void, ZipError> result;
  for (bool last = false; !last && result;) {
    auto piece = next();
    if (!piece) {
      result = std::unexpected(piece.error());
      break;
    }
    last = piece->empty();
    // A null buffer would reset the CRC, so empty pieces are left out.
    if (!piece->empty())
      crc = static_cast<std::uint32_t>(crc32_z(crc, piece->data(), piece->size()));
    uncompressed += piece->size();
    stream.next_in = const_cast<Bytef*>(piece->data());
    stream.avail_in = static_cast<uInt>(piece->size());
    do {
      stream.next_out = out.data();
      stream.avail_out = static_cast<uInt>(out.size());
      deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
      std::size_t have = out.size() - stream.avail_out;
      compressed += have;
      if (have > 0)
        result = write(out.data(), have);
    } while (result && stream.avail_out == 0);
  }
  deflateEnd(&stream);
  if (!result)
    return result;
  if (compressed >= 0xFFFFFFFF || uncompressed >= 0xFFFFFFFF || position_ >= 0xFFFFFFFF)
    return std::unexpected(ZipError::unsupported("archive too large for a zip without ZIP64"));

  record.crc = crc;
  record.compressed = static_cast<std::uint32_t>(compressed);
  record.uncompressed = static_cast<std::uint32_t>(uncompressed);
  std::vector<std::uint8_t> sizes;
  put32(sizes, record.crc);
  put32(sizes, record.compressed);
  put32(sizes, record.uncompressed);
  if (auto written = platform::fs::write_at(fd_, sizes.data(), sizes.size(), header_offset + 14);
      !written)
    return std::unexpected(ZipError::io(written.error()));
  names_.insert(record.name);
  records_.push_back(std::move(record));
  return {};
}

struct EntryDeflater::State {
  z_stream stream{};
  bool started = false;
  // Deflate's output before it is copied, at its exact size, into the entry: grown once to the
  // largest entry's bound instead of zero-filled anew for each.
  std::unique_ptr<std::uint8_t[]> scratch;
  std::size_t scratch_size = 0;

  ~State() {
    if (started)
      deflateEnd(&stream);
  }
};

EntryDeflater::EntryDeflater() : state_(std::make_unique<State>()) {}
EntryDeflater::~EntryDeflater() = default;

std::expected<DeflatedEntry, ZipError> EntryDeflater::deflate(std::span<const std::uint8_t> data) {
  if (data.size() >= 0xFFFFFFFF)
    return std::unexpected(ZipError::unsupported("archive too large for a zip without ZIP64"));
  z_stream& stream = state_->stream;
  if (!state_->started) {
    if (deflateInit2(&stream, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
      return std::unexpected(ZipError::io_text("could not start deflate"));
    state_->started = true;
  } else if (deflateReset(&stream) != Z_OK) {
    return std::unexpected(ZipError::io_text("could not start deflate"));
  }
  const std::size_t bound = deflateBound(&stream, static_cast<uLong>(data.size()));
  if (state_->scratch_size < bound) {
    state_->scratch = std::make_unique_for_overwrite<std::uint8_t[]>(bound);
    state_->scratch_size = bound;
  }
  DeflatedEntry entry;
  entry.uncompressed = data.size();
  const auto run = [&](int flush) {
    do {
      if (stream.total_out == state_->scratch_size) { // past the bound: grown, kept so far
        auto grown = std::make_unique_for_overwrite<std::uint8_t[]>(state_->scratch_size + kChunk);
        std::memcpy(grown.get(), state_->scratch.get(), stream.total_out);
        state_->scratch = std::move(grown);
        state_->scratch_size += kChunk;
      }
      stream.next_out = state_->scratch.get() + stream.total_out;
      stream.avail_out = static_cast<uInt>(state_->scratch_size - stream.total_out);
      if (::deflate(&stream, flush) == Z_STREAM_ERROR)
        return false;
    } while (stream.avail_out == 0);
    return true;
  };
  // The calls `add_bytes` makes (the data without a flush, then the finish), so that both
  // write the same bytes.
  bool done = true;
  if (!data.empty()) {
    entry.crc = static_cast<std::uint32_t>(crc32_z(0, data.data(), data.size()));
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = static_cast<uInt>(data.size());
    done = run(Z_NO_FLUSH);
  }
  done = done && run(Z_FINISH);
  if (!done)
    return std::unexpected(ZipError::io_text("deflate failed"));
  entry.data.assign(state_->scratch.get(), state_->scratch.get() + stream.total_out);
  return entry;
}

std::expected<DeflatedEntry, ZipError> deflate_entry(std::span<const std::uint8_t> data) {
  return EntryDeflater().deflate(data);
}

std::expected<void, ZipError>
ZipWriter::add_deflated(std::string_view name, const DeflatedEntry& entry, std::uint32_t mode) {
  if (auto allowed = check_new_entry(name); !allowed)
    return allowed;
  if (entry.data.size() >= 0xFFFFFFFF || entry.uncompressed >= 0xFFFFFFFF ||
      position_ + 30 + name.size() + entry.data.size() >= 0xFFFFFFFF)
    return std::unexpected(ZipError::unsupported("archive too large for a zip without ZIP64"));
  Record record{std::string(name),
                entry.crc,
                static_cast<std::uint32_t>(entry.data.size()),
                static_cast<std::uint32_t>(entry.uncompressed),
                mode & 07777,
                static_cast<std::uint32_t>(position_),
                8,
                timestamp_};
  if (auto w = write_local_header(record); !w)
    return w;
  if (auto w = write(entry.data.data(), entry.data.size()); !w)
    return w;
  names_.insert(record.name);
  records_.push_back(std::move(record));
  return {};
}

std::expected<void, ZipError> ZipWriter::add_bytes(std::string_view name,
                                                   std::span<const std::uint8_t> data,
                                                   std::uint32_t mode) {
  bool given = false;
  return add_stream(name, mode, [&]() -> std::expected<std::span<const std::uint8_t>, ZipError> {
    if (given)
      return std::span<const std::uint8_t>();
    given = true;
    if (data.empty())
      return std::span<const std::uint8_t>();
    return data;
  });
}

std::expected<void, ZipError> ZipWriter::add_file(std::string_view name,
                                                  const std::filesystem::path& source,
                                                  std::uint32_t mode) {
  auto fd = platform::fs::open_read(source);
  if (!fd)
    return std::unexpected(ZipError::io(fd.error()));
  std::vector<std::uint8_t> buffer(kChunk);
  return add_stream(name, mode, [&]() -> std::expected<std::span<const std::uint8_t>, ZipError> {
    auto n = platform::fs::read_some(fd->get(), buffer.data(), buffer.size());
    if (!n)
      return std::unexpected(ZipError::io(n.error()));
    return std::span<const std::uint8_t>(buffer.data(), *n);
  });
}

std::expected<void, ZipError> ZipWriter::add_reader(std::string_view name, const Reader& read,
                                                    std::uint32_t mode) {
  std::vector<std::uint8_t> buffer(kChunk);
  return add_stream(name, mode, [&]() -> std::expected<std::span<const std::uint8_t>, ZipError> {
    auto n = read(std::span<std::uint8_t>(buffer));
    if (!n)
      return std::unexpected(std::move(n.error()));
    return std::span<const std::uint8_t>(buffer.data(), std::min(*n, buffer.size()));
  });
}

std::expected<void, ZipError> ZipWriter::add_directory(std::string_view name, std::uint32_t mode) {
  if (auto allowed = check_new_entry(name); !allowed)
    return allowed;
  Record record{
      std::string(name), 0,      0, 0, mode & 07777, static_cast<std::uint32_t>(position_), 0,
      timestamp_,        0040000};
  if (auto w = write_local_header(record); !w)
    return w;
  names_.insert(record.name);
  records_.push_back(std::move(record));
  return {};
}

std::expected<void, ZipError> ZipWriter::finish() {
  if (finished_ || fd_ < 0)
    return std::unexpected(ZipError::invalid("the archive is finished"));
  finished_ = true;
  const std::uint64_t directory_offset = position_;
  std::vector<std::uint8_t> directory;
  for (const Record& r : records_) {
    put32(directory, 0x02014b50);
    put16(directory, kVersionMadeBy);
    put16(directory, kVersionNeeded);
    put16(directory, is_ascii(r.name) ? 0 : kUtf8Flag);
    put16(directory, r.method);
    put16(directory, r.timestamp.time);
    put16(directory, r.timestamp.date);
    put32(directory, r.crc);
    put32(directory, r.compressed);
    put32(directory, r.uncompressed);
    put16(directory, static_cast<std::uint32_t>(r.name.size()));
    put16(directory, 0);
    put16(directory, 0);
    put16(directory, 0);
    put16(directory, 0);
    put32(directory, (r.type | r.mode) << 16);
    put32(directory, r.offset);
    directory.insert(directory.end(), r.name.begin(), r.name.end());
  }
  if (directory_offset + directory.size() >= 0xFFFFFFFF)
    return std::unexpected(ZipError::unsupported("archive too large for a zip without ZIP64"));
  const auto directory_size = static_cast<std::uint32_t>(directory.size());
  put32(directory, 0x06054b50);
  put16(directory, 0);
  put16(directory, 0);
  put16(directory, static_cast<std::uint32_t>(records_.size()));
  put16(directory, static_cast<std::uint32_t>(records_.size()));
  put32(directory, directory_size);
  put32(directory, static_cast<std::uint32_t>(directory_offset));
  put16(directory, 0);
  if (auto w = write(directory.data(), directory.size()); !w)
    return w;
  auto closed = platform::fs::close(platform::UniqueFd(std::exchange(fd_, -1)));
  if (!closed)
    return std::unexpected(ZipError::io(closed.error()));
  return {};
}

} // namespace base::archive
