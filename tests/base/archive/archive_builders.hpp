// Test helpers that assemble zip and tar.gz archives byte by byte, so tests can make the
// unusual ones (any method, wrong CRCs, ZIP64 records, odd tar types, bad headers).
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>
#include <zlib.h>

namespace archive_test {

using Bytes = std::vector<std::uint8_t>;

inline Bytes to_bytes(std::string_view text) {
  return Bytes(text.begin(), text.end());
}

inline void put16(Bytes& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void put32(Bytes& out, std::uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}
inline void put64(Bytes& out, std::uint64_t v) {
  put32(out, static_cast<std::uint32_t>(v));
  put32(out, static_cast<std::uint32_t>(v >> 32));
}

inline std::uint32_t crc_of(const Bytes& data) {
  return static_cast<std::uint32_t>(crc32_z(0, data.data(), data.size()));
}

inline Bytes raw_deflate(const Bytes& data) {
  z_stream s{};
  deflateInit2(&s, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  Bytes out(deflateBound(&s, data.size()) + 16);
  s.next_in = const_cast<Bytef*>(data.data());
  s.avail_in = static_cast<uInt>(data.size());
  s.next_out = out.data();
  s.avail_out = static_cast<uInt>(out.size());
  deflate(&s, Z_FINISH);
  out.resize(s.total_out);
  deflateEnd(&s);
  return out;
}

inline Bytes gzip(const Bytes& data) {
  z_stream s{};
  deflateInit2(&s, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
  Bytes out(deflateBound(&s, data.size()) + 64);
  s.next_in = const_cast<Bytef*>(data.data());
  s.avail_in = static_cast<uInt>(data.size());
  s.next_out = out.data();
  s.avail_out = static_cast<uInt>(out.size());
  deflate(&s, Z_FINISH);
  out.resize(s.total_out);
  deflateEnd(&s);
  return out;
}

struct ZipItem {
  std::string name;
  Bytes content;                  // the decoded bytes (sizes and CRC come from here)
  std::uint16_t method = 8;       // 0 stored, 8 deflate, or anything with `payload` set
  std::optional<Bytes> payload{}; // the compressed bytes, when not stored or deflated here
  std::uint32_t external_attributes = 0;
  std::uint16_t flags = 0;
  std::optional<std::uint32_t> crc{}; // overrides the computed CRC-32
};

// A zip with the items in order; with `zip64` the sizes and offsets sit in ZIP64 extra
// fields and the end records are the ZIP64 ones.
inline Bytes build_zip(const std::vector<ZipItem>& items, bool zip64 = false) {
  Bytes out, directory;
  for (const ZipItem& item : items) {
    Bytes data = item.payload       ? *item.payload
                 : item.method == 0 ? item.content
                                    : raw_deflate(item.content);
    std::uint32_t crc = item.crc.value_or(crc_of(item.content));
    std::uint32_t offset = static_cast<std::uint32_t>(out.size());
    Bytes extra;
    if (zip64) {
      put16(extra, 1);
      put16(extra, 24);
      put64(extra, item.content.size());
      put64(extra, data.size());
      put64(extra, offset);
    }
    auto header = [&](Bytes& b, bool central) {
      put32(b, central ? 0x02014b50 : 0x04034b50);
      if (central)
        put16(b, (3 << 8) | 63);
      put16(b, zip64 ? 45 : 20);
      put16(b, item.flags);
      put16(b, item.method);
      put16(b, 0);
      put16(b, 0x21);
      put32(b, crc);
      put32(b, zip64 ? 0xFFFFFFFF : static_cast<std::uint32_t>(data.size()));
      put32(b, zip64 ? 0xFFFFFFFF : static_cast<std::uint32_t>(item.content.size()));
      put16(b, static_cast<std::uint32_t>(item.name.size()));
      put16(b, static_cast<std::uint32_t>(central ? extra.size() : 0));
      if (central) {
        put16(b, 0);
        put16(b, 0);
        put16(b, 0);
        put32(b, item.external_attributes);
        put32(b, zip64 ? 0xFFFFFFFF : offset);
      }
      b.insert(b.end(), item.name.begin(), item.name.end());
      if (central)
        b.insert(b.end(), extra.begin(), extra.end());
    };
    header(out, false);
    out.insert(out.end(), data.begin(), data.end());
    header(directory, true);
  }
  std::uint64_t directory_offset = out.size();
  out.insert(out.end(), directory.begin(), directory.end());
  if (zip64) {
    std::uint64_t record = out.size();
    put32(out, 0x06064b50);
    put64(out, 44);
    put16(out, 45);
    put16(out, 45);
    put32(out, 0);
    put32(out, 0);
    put64(out, items.size());
    put64(out, items.size());
    put64(out, directory.size());
    put64(out, directory_offset);
    put32(out, 0x07064b50);
    put32(out, 0);
    put64(out, record);
    put32(out, 1);
  }
  put32(out, 0x06054b50);
  put16(out, 0);
  put16(out, 0);
  put16(out, zip64 ? 0xFFFF : static_cast<std::uint32_t>(items.size()));
  put16(out, zip64 ? 0xFFFF : static_cast<std::uint32_t>(items.size()));
  put32(out, zip64 ? 0xFFFFFFFF : static_cast<std::uint32_t>(directory.size()));
  put32(out, zip64 ? 0xFFFFFFFF : static_cast<std::uint32_t>(directory_offset));
  put16(out, 0);
  return out;
}

// The zip of `items` with its central directory records changed by `edit`, which may also add
// records; the end record is made to match.
template <typename Edit>
inline Bytes zip_with_directory(const std::vector<ZipItem>& items, Edit edit) {
  Bytes zip = build_zip(items);
  auto u32 = [&](std::size_t at) {
    return static_cast<std::uint32_t>(zip[at] | zip[at + 1] << 8 | zip[at + 2] << 16 |
                                      zip[at + 3] << 24);
  };
  const std::size_t end = zip.size() - 22;
  const std::size_t offset = u32(end + 16), size = u32(end + 12);
  std::vector<Bytes> records;
  for (std::size_t at = offset; at < offset + size;) {
    std::size_t length =
        46 + (zip[at + 28] | zip[at + 29] << 8) + (zip[at + 30] | zip[at + 31] << 8);
    records.emplace_back(zip.begin() + at, zip.begin() + at + length);
    at += length;
  }
  edit(records);
  Bytes out(zip.begin(), zip.begin() + offset);
  std::size_t directory_size = 0;
  for (const Bytes& record : records) {
    out.insert(out.end(), record.begin(), record.end());
    directory_size += record.size();
  }
  put32(out, 0x06054b50);
  put32(out, 0);
  put16(out, records.size());
  put16(out, records.size());
  put32(out, directory_size);
  put32(out, offset);
  put16(out, 0);
  return out;
}

struct TarItem {
  std::string name{};
  std::string content{};
  char type = '0';
  std::string link{};
  bool bad_checksum = false;
};

inline void tar_header(Bytes& out, std::string_view name, char type, std::uint64_t size,
                       std::string_view link, bool bad_checksum) {
  std::uint8_t h[512] = {};
  std::memcpy(h, name.data(), std::min<std::size_t>(name.size(), 100));
  std::snprintf(reinterpret_cast<char*>(h + 100), 8, "%07o", 0644);
  std::snprintf(reinterpret_cast<char*>(h + 108), 8, "%07o", 0);
  std::snprintf(reinterpret_cast<char*>(h + 116), 8, "%07o", 0);
  std::snprintf(reinterpret_cast<char*>(h + 124), 12, "%011llo",
                static_cast<unsigned long long>(size));
  std::snprintf(reinterpret_cast<char*>(h + 136), 12, "%011o", 0);
  h[156] = static_cast<std::uint8_t>(type);
  std::memcpy(h + 157, link.data(), std::min<std::size_t>(link.size(), 100));
  std::memcpy(h + 257,
              "ustar\0"
              "00",
              8);
  std::memset(h + 148, ' ', 8);
  unsigned sum = 0;
  for (std::uint8_t b : h)
    sum += b;
  if (bad_checksum)
    sum += 1;
  std::snprintf(reinterpret_cast<char*>(h + 148), 8, "%06o", sum);
  out.insert(out.end(), h, h + 512);
}

inline void tar_body(Bytes& out, std::string_view content) {
  out.insert(out.end(), content.begin(), content.end());
  out.resize(out.size() + (512 - content.size() % 512) % 512, 0);
}

// A pax extended ('x') or global ('g') header holding the records, each "key=value".
inline void pax_header(Bytes& out, char type, const std::vector<std::string>& records) {
  std::string body;
  for (const std::string& record : records) {
    std::string rest = " " + record + "\n";
    // The length counts its own digits.
    std::size_t length = rest.size() + 1;
    while (std::to_string(length).size() + rest.size() != length)
      ++length;
    body += std::to_string(length) + rest;
  }
  tar_header(out, type == 'g' ? "pax_global_header" : "PaxHeader", type, body.size(), "", false);
  tar_body(out, body);
}

// A tar archive (uncompressed); names longer than 100 bytes get a GNU long-name record.
inline Bytes build_tar(const std::vector<TarItem>& items) {
  Bytes out;
  for (const TarItem& item : items) {
    if (item.name.size() > 100) {
      std::string long_name = item.name + '\0';
      tar_header(out, "././@LongLink", 'L', long_name.size(), "", false);
      tar_body(out, long_name);
    }
    tar_header(out, item.name, item.type, item.content.size(), item.link, item.bad_checksum);
    tar_body(out, item.content);
  }
  out.resize(out.size() + 1024, 0);
  return out;
}

inline Bytes build_tar_gz(const std::vector<TarItem>& items) {
  return gzip(build_tar(items));
}

} // namespace archive_test
