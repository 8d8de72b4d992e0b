#include "base/archive/tar_reader.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <cstring>

namespace base::archive {
namespace {

constexpr std::size_t kBlock = 512;
// Long names and pax records beyond this are refused rather than held in memory.
constexpr std::uint64_t kMaxMetadata = 1 << 20;
// What each read of an archive file takes in: compressed bytes, inflated in pieces of their own.
constexpr std::size_t kFileBlockBytes = 64 * 1024;

std::string archive_text(struct ::archive* handle, std::string_view fallback) {
  const char* text = handle ? archive_error_string(handle) : nullptr;
  return text ? text : std::string(fallback);
}

std::optional<std::uint64_t> parse_number(const std::uint8_t* field, std::size_t size) {
  // Base-256 form: the high bit of the first byte set.
  if (field[0] & 0x80) {
    std::uint64_t value = field[0] & 0x7F;
    for (std::size_t i = 1; i < size; ++i) {
      if (value >> 56)
        return std::nullopt;
      value = (value << 8) | field[i];
    }
    return value;
  }
  std::size_t i = 0;
  while (i < size && (field[i] == ' ' || field[i] == 0))
    ++i;
  std::uint64_t value = 0;
  bool any = false;
  for (; i < size && field[i] >= '0' && field[i] <= '7'; ++i) {
    if (value >> 61)
      return std::nullopt;
    value = value * 8 + (field[i] - '0');
    any = true;
  }
  for (; i < size; ++i)
    if (field[i] != ' ' && field[i] != 0)
      return std::nullopt;
  if (!any)
    return 0;
  return value;
}

std::string field_text(const std::uint8_t* field, std::size_t size) {
  std::size_t n = 0;
  while (n < size && field[n] != 0)
    ++n;
  return std::string(reinterpret_cast<const char*>(field), n);
}

bool all_zero(const std::uint8_t* block) {
  for (std::size_t i = 0; i < kBlock; ++i)
    if (block[i] != 0)
      return false;
  return true;
}

// The records of a pax extended header that this reader uses.
struct PaxRecords {
  std::optional<std::string> path;
  std::optional<std::string> size;
};

PaxRecords pax_records(std::string_view records) {
  PaxRecords found;
  while (!records.empty()) {
    std::size_t space = records.find(' ');
    if (space == std::string_view::npos)
      break;
    std::size_t length = 0;
    for (char c : records.substr(0, space)) {
      if (c < '0' || c > '9')
        return found;
      length = length * 10 + static_cast<std::size_t>(c - '0');
    }
    if (length <= space + 1 || length > records.size())
      break;
    std::string_view record = records.substr(space + 1, length - space - 2); // drop '\n'
    std::size_t eq = record.find('=');
    if (eq != std::string_view::npos) {
      std::string_view key = record.substr(0, eq);
      if (key == "path")
        found.path = std::string(record.substr(eq + 1));
      else if (key == "size")
        found.size = std::string(record.substr(eq + 1));
    }
    records.remove_prefix(length);
  }
  return found;
}

// A pax size: decimal digits only, as it must fit the entry's data count.
std::optional<std::uint64_t> parse_pax_size(std::string_view text) {
  if (text.empty())
    return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9' || value > (UINT64_MAX - 9) / 10)
      return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return value;
}

} // namespace

std::string tar_type_name(char type) {
  switch (type) {
  case '0':
  case '\0': return "Regular";
  case '1': return "Link";
  case '2': return "Symlink";
  case '3': return "Char";
  case '4': return "Block";
  case '5': return "Directory";
  case '6': return "Fifo";
  case '7': return "Continuous";
  case 'L': return "GNULongName";
  case 'K': return "GNULongLink";
  case 'S': return "GNUSparse";
  case 'g': return "XGlobalHeader";
  case 'x': return "XHeader";
  default: return std::string("Other(") + std::to_string(static_cast<unsigned char>(type)) + ")";
  }
}

TarGzReader::TarGzReader(TarGzReader&& other) noexcept {
  *this = std::move(other);
}
TarGzReader& TarGzReader::operator=(TarGzReader&& other) noexcept {
  if (this != &other) {
    if (archive_)
      archive_read_free(archive_);
    archive_ = std::exchange(other.archive_, nullptr);
    block_ = other.block_;
    stream_end_ = other.stream_end_;
    data_left_ = other.data_left_;
    padding_left_ = other.padding_left_;
    finished_ = other.finished_;
  }
  return *this;
}
TarGzReader::~TarGzReader() {
  if (archive_)
    archive_read_free(archive_);
}

std::expected<TarGzReader, TarError> TarGzReader::start(struct ::archive* handle, int open_rc) {
  TarGzReader reader(handle);
  if (open_rc != ARCHIVE_OK)
    return std::unexpected(GzipFailure{archive_text(handle, "cannot open archive")});
  archive_entry* entry = nullptr;
  int rc = archive_read_next_header(handle, &entry);
  if (rc != ARCHIVE_OK && rc != ARCHIVE_WARN)
    return std::unexpected(GzipFailure{archive_text(handle, "cannot read archive")});
  if (archive_filter_code(handle, 0) != ARCHIVE_FILTER_GZIP)
    return std::unexpected(NotGzip{});
  return reader;
}

static struct ::archive* new_gzip_reader() {
  struct ::archive* handle = archive_read_new();
  if (handle) {
    archive_read_support_filter_gzip(handle);
    archive_read_support_format_raw(handle);
  }
  return handle;
}

std::expected<TarGzReader, TarError> TarGzReader::open_file(const std::filesystem::path& path) {
  struct ::archive* handle = new_gzip_reader();
  if (!handle)
    return std::unexpected(OutOfMemory{});
  return start(handle, archive_read_open_filename(handle, path.c_str(), kFileBlockBytes));
}

std::expected<TarGzReader, TarError> TarGzReader::open_memory(std::span<const std::uint8_t> bytes) {
  struct ::archive* handle = new_gzip_reader();
  if (!handle)
    return std::unexpected(OutOfMemory{});
  return start(handle, archive_read_open_memory(handle, bytes.data(), bytes.size()));
}

std::expected<std::span<const std::uint8_t>, TarError> TarGzReader::pull(std::size_t max) {
  while (block_.empty() && !stream_end_) {
    const void* data = nullptr;
    std::size_t size = 0;
    la_int64_t offset = 0;
    int rc = archive_read_data_block(archive_, &data, &size, &offset);
    if (rc == ARCHIVE_EOF) {
      stream_end_ = true;
      break;
    }
    if (rc != ARCHIVE_OK && rc != ARCHIVE_WARN)
      return std::unexpected(GzipFailure{archive_text(archive_, "corrupt gzip stream")});
    block_ = std::span(static_cast<const std::uint8_t*>(data), size);
  }
  std::size_t n = std::min(max, block_.size());
  auto piece = block_.first(n);
  block_ = block_.subspan(n);
  return piece;
}

std::expected<bool, TarError> TarGzReader::read_exact(std::uint8_t* out, std::size_t size) {
  std::size_t have = 0;
  while (have < size) {
    auto piece = pull(size - have);
    if (!piece)
      return std::unexpected(piece.error());
    if (piece->empty()) {
      if (have == 0)
        return false;
      return std::unexpected(TarTruncated{});
    }
    std::memcpy(out + have, piece->data(), piece->size());
    have += piece->size();
  }
  return true;
}

std::expected<void, TarError> TarGzReader::skip(std::uint64_t size) {
  while (size > 0) {
    auto piece = pull(static_cast<std::size_t>(std::min<std::uint64_t>(size, SIZE_MAX)));
    if (!piece)
      return std::unexpected(piece.error());
    if (piece->empty())
      return std::unexpected(TarTruncated{});
    size -= piece->size();
  }
  return {};
}

std::expected<std::string, TarError> TarGzReader::read_body(std::uint64_t size) {
  if (size > kMaxMetadata)
    return std::unexpected(MetadataTooLarge{});
  std::string body(static_cast<std::size_t>(size), '\0');
  auto ok = read_exact(reinterpret_cast<std::uint8_t*>(body.data()), body.size());
  if (!ok)
    return std::unexpected(ok.error());
  if (!*ok && size > 0)
    return std::unexpected(TarTruncated{});
  auto padded = skip((kBlock - size % kBlock) % kBlock);
  if (!padded)
    return std::unexpected(padded.error());
  return body;
}

std::expected<std::optional<TarEntry>, TarError> TarGzReader::next() {
  if (finished_)
    return std::nullopt;
  if (auto skipped = skip(data_left_ + padding_left_); !skipped)
    return std::unexpected(skipped.error());
  data_left_ = padding_left_ = 0;

  std::optional<std::string> long_name, long_link, extended_path;
  std::optional<std::uint64_t> extended_size;
  for (;;) {
    std::uint8_t header[kBlock];
    auto got = read_exact(header, kBlock);
    if (!got)
      return std::unexpected(got.error());
    if (!*got || all_zero(header)) {
      finished_ = true;
      return std::nullopt;
    }
    // The checksum is the sum of the header's bytes with its own field taken as spaces.
    auto stored = parse_number(header + 148, 8);
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < kBlock; ++i)
      sum += (i >= 148 && i < 156) ? ' ' : header[i];
    if (!stored || *stored != sum)
      return std::unexpected(HeaderChecksumMismatch{});
    auto size = parse_number(header + 124, 12);
    if (!size)
      return std::unexpected(InvalidHeaderSize{});
    char type = static_cast<char>(header[156]);
    bool ustar = std::memcmp(header + 257, "ustar\0", 6) == 0;
    bool gnu = std::memcmp(header + 257, "ustar  \0", 8) == 0;

    // Global pax headers (git archive starts with one) carry nothing this reader uses; they
    // are metadata of the archive, never entries of it.
    if ((ustar || gnu) && (type == 'L' || type == 'K' || type == 'x' || type == 'g')) {
      auto body = read_body(*size);
      if (!body)
        return std::unexpected(body.error());
      if (type == 'L' || type == 'K') {
        std::string name = *body;
        while (!name.empty() && name.back() == '\0')
          name.pop_back();
        (type == 'L' ? long_name : long_link) = std::move(name);
      } else if (type == 'x') {
        PaxRecords records = pax_records(*body);
        if (records.path)
          extended_path = std::move(records.path);
        // The header's size field stops below 8 GiB; a larger entry gives its size here.
        if (records.size) {
          extended_size = parse_pax_size(*records.size);
          if (!extended_size)
            return std::unexpected(InvalidHeaderSize{});
        }
      }
      continue;
    }

    TarEntry entry;
    entry.type = type;
    entry.size = extended_size.value_or(*size);
    if (auto mode = parse_number(header + 100, 8))
      entry.mode = static_cast<std::uint32_t>(*mode & 07777);
    entry.link_target = long_link ? *long_link : field_text(header + 157, 100);
    if (extended_path) {
      entry.path = *extended_path;
    } else if (long_name) {
      entry.path = *long_name;
    } else {
      entry.path = field_text(header, 100);
      std::string prefix = ustar ? field_text(header + 345, 155) : std::string();
      if (!prefix.empty())
        entry.path = prefix + "/" + entry.path;
    }
    // A regular entry whose name ends in a slash is a folder, as tar has always read it.
    if ((type == '0' || type == '\0') && entry.path.ends_with('/'))
      entry.type = '5';
    // An old GNU sparse entry may be followed by extension blocks of its sparse map before
    // its data; they are passed over so that the next header is found.
    if (gnu && type == 'S') {
      bool extended = header[482] != 0;
      while (extended) {
        std::uint8_t block[kBlock];
        auto more = read_exact(block, kBlock);
        if (!more)
          return std::unexpected(more.error());
        if (!*more)
          return std::unexpected(TarTruncated{});
        extended = block[504] != 0;
      }
    }
    data_left_ = entry.size;
    padding_left_ = (kBlock - entry.size % kBlock) % kBlock;
    return entry;
  }
}

std::expected<std::span<const std::uint8_t>, TarError> TarGzReader::read_data(std::size_t max) {
  if (data_left_ == 0)
    return std::span<const std::uint8_t>();
  auto piece = pull(static_cast<std::size_t>(std::min<std::uint64_t>(max, data_left_)));
  if (!piece)
    return std::unexpected(piece.error());
  if (piece->empty())
    return std::unexpected(TarTruncated{});
  data_left_ -= piece->size();
  return piece;
}

} // namespace base::archive
