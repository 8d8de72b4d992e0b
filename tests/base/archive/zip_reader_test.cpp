#include "base/archive/zip_reader.hpp"
#include "base/archive/zip_writer.hpp"

#include "base/archive/archive_builders.hpp"

#include <bzlib.h>
#include <fstream>
#include <gtest/gtest.h>
#include <lzma.h>
#include <zstd.h>

namespace base::archive {
namespace {

using archive_test::Bytes;

// The payload of every fixture in fixtures/ (see fixtures/README.md).
Bytes method_payload() {
  Bytes data;
  for (int i = 0; i < 3000; ++i)
    data.push_back(static_cast<std::uint8_t>(((i * 7) ^ (i >> 5)) & 0xFF));
  for (int i = 0; i < 120; ++i) {
    std::string_view text = "hello zip entry ";
    data.insert(data.end(), text.begin(), text.end());
  }
  return data;
}

std::expected<Bytes, ZipError> read_all(ZipArchive& zip, std::size_t index) {
  auto reader = zip.open_entry(index);
  if (!reader)
    return std::unexpected(reader.error());
  Bytes out;
  std::uint8_t buffer[1000];
  for (;;) {
    auto n = reader->read(buffer, sizeof buffer);
    if (!n)
      return std::unexpected(n.error());
    if (*n == 0)
      return out;
    out.insert(out.end(), buffer, buffer + *n);
  }
}

ZipArchive open_bytes(const Bytes& bytes) {
  auto zip = ZipArchive::open(memory_source(std::make_shared<const Bytes>(bytes)));
  EXPECT_TRUE(zip) << (zip ? "" : zip.error().text);
  return std::move(*zip);
}

TEST(ZipReader, FixtureForEachMethodDecodesExactly) {
  for (std::string name : {"stored", "deflate", "deflate64", "bzip2", "lzma", "xz", "ppmd"}) {
    SCOPED_TRACE(name);
    auto zip = ZipArchive::open_file(std::string(BF_TESTS_DIR) + "/base/archive/fixtures/" + name +
                                     ".zip");
    ASSERT_TRUE(zip) << zip.error().text;
    ASSERT_EQ(zip->size(), 1u);
    EXPECT_EQ(zip->entry(0).name, "data.bin");
    auto data = read_all(*zip, 0);
    ASSERT_TRUE(data) << data.error().text;
    EXPECT_EQ(*data, method_payload());
  }
}

TEST(ZipReader, ZstdBzip2AndXzMadeHere) {
  Bytes content = method_payload();
  Bytes zstd(ZSTD_compressBound(content.size()));
  zstd.resize(ZSTD_compress(zstd.data(), zstd.size(), content.data(), content.size(), 3));
  Bytes bz(content.size() + 1024);
  unsigned bz_size = static_cast<unsigned>(bz.size());
  BZ2_bzBuffToBuffCompress(reinterpret_cast<char*>(bz.data()), &bz_size,
                           reinterpret_cast<char*>(content.data()),
                           static_cast<unsigned>(content.size()), 9, 0, 0);
  bz.resize(bz_size);
  Bytes xz(lzma_stream_buffer_bound(content.size()));
  std::size_t xz_size = 0;
  lzma_easy_buffer_encode(6, LZMA_CHECK_CRC64, nullptr, content.data(), content.size(), xz.data(),
                          &xz_size, xz.size());
  xz.resize(xz_size);

  auto zip = open_bytes(archive_test::build_zip({
      {.name = "z", .content = content, .method = 93, .payload = zstd},
      {.name = "b", .content = content, .method = 12, .payload = bz},
      {.name = "x", .content = content, .method = 95, .payload = xz},
  }));
  for (std::size_t i = 0; i < 3; ++i) {
    auto data = read_all(zip, i);
    ASSERT_TRUE(data) << i << ": " << data.error().text;
    EXPECT_EQ(*data, content);
  }
}

// Writes a Deflate64 stream of one fixed-code block by hand, so that length code 285 and
// distance codes 30 and 31 all occur.
class BitWriter {
public:
  void bits(std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i)
      push((value >> i) & 1);
  }
  // Huffman codes go most significant bit first.
  void code(std::uint32_t value, int length) {
    for (int i = length - 1; i >= 0; --i)
      push((value >> i) & 1);
  }
  void fixed_symbol(int symbol) {
    if (symbol < 144)
      code(0x30 + symbol, 8);
    else if (symbol < 256)
      code(0x190 + symbol - 144, 9);
    else if (symbol < 280)
      code(symbol - 256, 7);
    else
      code(0xC0 + symbol - 280, 8);
  }
  Bytes done() { return out_; }

private:
  void push(std::uint32_t bit) {
    if (count_ % 8 == 0)
      out_.push_back(0);
    out_.back() |= static_cast<std::uint8_t>(bit << (count_ % 8));
    ++count_;
  }
  Bytes out_;
  std::size_t count_ = 0;
};

TEST(ZipReader, Deflate64LongLengthsAndFarDistances) {
  Bytes expected;
  BitWriter w;
  w.bits(1, 1); // last block
  w.bits(1, 2); // fixed codes
  std::uint32_t seed = 12345;
  for (int i = 0; i < 40000; ++i) {
    seed = seed * 1103515245 + 12345;
    auto byte = static_cast<std::uint8_t>(seed >> 16);
    expected.push_back(byte);
    w.fixed_symbol(byte);
  }
  auto match = [&](int symbol, std::uint32_t extra, int extra_bits, std::uint32_t length,
                   int distance_code, std::uint32_t distance_extra, int distance_bits,
                   std::uint32_t distance) {
    w.fixed_symbol(symbol);
    w.bits(extra, extra_bits);
    w.code(static_cast<std::uint32_t>(distance_code), 5);
    w.bits(distance_extra, distance_bits);
    for (std::uint32_t i = 0; i < length; ++i)
      expected.push_back(expected[expected.size() - distance]);
  };
  match(285, 65535, 16, 65538, 30, 40000 - 32769, 14, 40000); // the longest match, code 30
  match(279, 1, 4, 100, 31, 50000 - 49153, 14, 50000);        // code 31
  w.fixed_symbol(256);

  auto zip = open_bytes(archive_test::build_zip(
      {{.name = "d64", .content = expected, .method = 9, .payload = w.done()}}));
  auto data = read_all(zip, 0);
  ASSERT_TRUE(data) << data.error().text;
  EXPECT_EQ(data->size(), expected.size());
  EXPECT_TRUE(*data == expected);
}

TEST(ZipReader, WrongCrcIsInvalidChecksumAtTheEnd) {
  Bytes content = archive_test::to_bytes("some bytes to check");
  for (std::uint16_t method : {0, 8}) {
    auto zip = open_bytes(archive_test::build_zip(
        {{.name = "f", .content = content, .method = method, .crc = 0x1234}}));
    auto data = read_all(zip, 0);
    ASSERT_FALSE(data);
    EXPECT_EQ(data.error().kind, ZipError::Kind::Io);
    EXPECT_EQ(data.error().text, "Invalid checksum");
  }
}

TEST(ZipReader, EntriesThatCannotBeOpened) {
  Bytes content = archive_test::to_bytes("x");
  auto zip = open_bytes(archive_test::build_zip({
      {.name = "secret", .content = content, .flags = 1},
      {.name = "odd", .content = content, .method = 77, .payload = content},
  }));
  auto encrypted = zip.open_entry(0);
  ASSERT_FALSE(encrypted);
  EXPECT_EQ(encrypted.error().text, "Password required to decrypt file");
  auto odd = zip.open_entry(1);
  ASSERT_FALSE(odd);
  EXPECT_EQ(odd.error().kind, ZipError::Kind::UnsupportedArchive);

  Bytes corrupt = archive_test::build_zip({{.name = "c", .content = Bytes(5000, 'a')}});
  corrupt[40] ^= 0xFF; // inside the deflate data
  auto broken = open_bytes(corrupt);
  EXPECT_FALSE(read_all(broken, 0));
}

TEST(ZipReader, EntriesWhoseDataOverlapAreRefused) {
  // Twenty directory records sharing one local header: every one of them is refused.
  Bytes bomb = archive_test::zip_with_directory(
      {{.name = "a", .content = Bytes(100000, 'a')}}, [](auto& records) {
        for (char name = 'b'; name <= 't'; ++name) {
          records.push_back(records.front());
          records.back()[46] = static_cast<std::uint8_t>(name);
        }
      });
  auto shared = open_bytes(bomb);
  ASSERT_EQ(shared.size(), 20u);
  for (std::size_t i = 0; i < shared.size(); ++i) {
    auto opened = shared.open_entry(i);
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error().kind, ZipError::Kind::InvalidArchive);
    EXPECT_EQ(opened.error().text, "invalid Zip archive: Overlapping entries");
  }

  // The first entry's stated data runs into the second's header.
  Bytes stored = archive_test::to_bytes("first");
  auto overlapping =
      open_bytes(archive_test::zip_with_directory({{.name = "a", .content = stored, .method = 0},
                                                   {.name = "b", .content = stored, .method = 0}},
                                                  [](auto& records) { records[0][20] += 10; }));
  EXPECT_FALSE(overlapping.open_entry(0));
  EXPECT_EQ(read_all(overlapping, 1), stored);

  // Entries laid out one after another, in any directory order, are fine.
  auto reordered = open_bytes(archive_test::zip_with_directory(
      {{.name = "a", .content = stored}, {.name = "b", .content = stored}},
      [](auto& records) { std::swap(records[0], records[1]); }));
  EXPECT_EQ(read_all(reordered, 0), stored);
  EXPECT_EQ(read_all(reordered, 1), stored);
}

TEST(ZipReader, DirectoryForms) {
  // ZIP64 end records and extra fields.
  Bytes content = archive_test::to_bytes("sixty-four");
  auto zip64 = open_bytes(archive_test::build_zip(
      {{.name = "a", .content = content}, {.name = "b/", .content = {}}}, true));
  ASSERT_EQ(zip64.size(), 2u);
  EXPECT_EQ(read_all(zip64, 0), content);
  EXPECT_EQ(zip64.entry(1).name, "b/");

  // A bare end record is an empty archive; a self-extracting stub in front is allowed for.
  EXPECT_EQ(open_bytes(archive_test::build_zip({})).size(), 0u);
  Bytes stub = archive_test::to_bytes("#!/bin/sh\nexit 0\n");
  Bytes zip = archive_test::build_zip({{.name = "a", .content = content}});
  stub.insert(stub.end(), zip.begin(), zip.end());
  auto shifted = open_bytes(stub);
  EXPECT_EQ(read_all(shifted, 0), content);

  for (std::string_view bad : {"", "<html>not found</html>", "PK\x03\x04 truncated"}) {
    auto opened =
        ZipArchive::open(memory_source(std::make_shared<const Bytes>(archive_test::to_bytes(bad))));
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error().kind, ZipError::Kind::InvalidArchive);
  }
  auto missing = ZipArchive::open_file("/nonexistent/archive.zip");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind, ZipError::Kind::Io);
}

TEST(ZipWriter, DeterministicReadableArchive) {
  auto dir = std::filesystem::path(testing::TempDir()) / "zip_writer";
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "src.txt") << std::string(10000, 'q');
  auto make = [&](const std::filesystem::path& path) {
    auto writer = ZipWriter::create(path);
    ASSERT_TRUE(writer);
    Bytes script = archive_test::to_bytes("#!/bin/sh\n");
    ASSERT_TRUE(writer->add_bytes("bin/run.sh", script, 0755));
    ASSERT_TRUE(writer->add_bytes("empty", {}, 0644));
    ASSERT_TRUE(writer->add_file("docs/big.txt", dir / "src.txt", 0644));
    ASSERT_TRUE(writer->finish());
  };
  make(dir / "one.zip");
  make(dir / "two.zip");
  auto slurp = [](const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  };
  Bytes bytes = slurp(dir / "one.zip");
  EXPECT_EQ(bytes, slurp(dir / "two.zip"));
  // The first local header: version 2.0, no flags, deflate, 00:00 on 1980-01-01, no extra.
  auto u16 = [&](std::size_t at) { return bytes[at] | (bytes[at + 1] << 8); };
  EXPECT_EQ(u16(4), 20);
  EXPECT_EQ(u16(6), 0);
  EXPECT_EQ(u16(8), 8);
  EXPECT_EQ(u16(10), 0);
  EXPECT_EQ(u16(12), 0x21);
  EXPECT_EQ(u16(28), 0);

  auto zip = ZipArchive::open_file(dir / "one.zip");
  ASSERT_TRUE(zip);
  ASSERT_EQ(zip->size(), 3u);
  EXPECT_EQ(zip->entry(0).name, "bin/run.sh");
  EXPECT_EQ(zip->entry(0).unix_mode(), 0100755u);
  EXPECT_EQ(zip->entry(0).method, kZipDeflate);
  auto first = read_all(*zip, 0);
  ASSERT_TRUE(first) << first.error().text;
  EXPECT_EQ(*first, archive_test::to_bytes("#!/bin/sh\n"));
  EXPECT_EQ(read_all(*zip, 1), Bytes{});
  EXPECT_EQ(read_all(*zip, 2), Bytes(10000, 'q'));
  std::filesystem::remove_all(dir);
}

} // namespace
} // namespace base::archive
