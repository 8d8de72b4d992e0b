// The DOS date and time fields of the zip writer's entries, entries deflated ahead of writing,
// which must give the bytes of entries deflated as they are written, and folder entries and
// entries streamed from a reader.
#include <gtest/gtest.h>

#include "base/archive/zip_writer.hpp"
#include "fakes/zip_entries.hpp"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace base::archive {
namespace {

using namespace std::chrono;

TEST(ZipWriter, DosTimestampsHoldTheCalendarTimeInTwoSecondSteps) {
  struct Case {
    sys_seconds at;
    DosTimestamp expected;
  };
  const Case cases[] = {
      {sys_days(1980y / 1 / 1), {0, 0x0021}},
      {sys_days(2024y / 5 / 1) + 10h + 20min + 31s,
       {(10 << 11) | (20 << 5) | 15, (44 << 9) | (5 << 5) | 1}},
      {sys_days(2107y / 12 / 31) + 23h + 59min + 59s, {0xBF7D, 0xFF9F}},
      {sys_days(1979y / 12 / 31), {}},             // before DOS time: its first day
      {sys_days(2200y / 1 / 1), {0xBF7D, 0xFF9F}}, // after: its last moment
  };
  for (const Case& c : cases)
    EXPECT_EQ(dos_timestamp(c.at), c.expected) << c.at.time_since_epoch().count();
}

std::string file_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

TEST(ZipWriter, EntriesDeflatedAheadAreWrittenAsTheStreamedOnes) {
  std::mt19937_64 random(3);
  std::string noise(700'000, '\0'); // more than one deflate chunk of output
  for (char& c : noise)
    c = static_cast<char>(random());
  std::string text;
  while (text.size() < 900'000)
    text += "point vertex primitive " + std::to_string(random() % 1000) + "\n";
  const std::vector<std::string> contents = {"", "a", text, noise, text + noise};

  const auto dir = std::filesystem::path(testing::TempDir()) / "zip_writer_deflated";
  std::filesystem::create_directories(dir);
  auto streamed = ZipWriter::create(dir / "streamed.zip");
  auto ahead = ZipWriter::create(dir / "ahead.zip");
  ASSERT_TRUE(streamed && ahead);
  for (std::size_t i = 0; i < contents.size(); ++i) {
    const std::span bytes(reinterpret_cast<const std::uint8_t*>(contents[i].data()),
                          contents[i].size());
    const std::string name = "f" + std::to_string(i);
    ASSERT_TRUE(streamed->add_bytes(name, bytes));
    auto entry = deflate_entry(bytes);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->uncompressed, contents[i].size());
    ASSERT_TRUE(ahead->add_deflated(name, *entry));
  }
  auto repeated = deflate_entry({});
  ASSERT_TRUE(repeated);
  const auto refused = ahead->add_deflated("f0", *repeated);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text, "invalid Zip archive: Duplicate filename: f0");
  ASSERT_TRUE(streamed->finish() && ahead->finish());
  const std::string expected = file_bytes(dir / "streamed.zip");
  EXPECT_GT(expected.size(), 700'000u);
  EXPECT_EQ(file_bytes(dir / "ahead.zip"), expected);
  std::filesystem::remove_all(dir);
}

TEST(ZipWriter, WritesFolderEntriesAndEntriesFromAReader) {
  const auto dir = std::filesystem::path(testing::TempDir()) / "zip_writer_folders";
  std::filesystem::create_directories(dir);
  auto writer = ZipWriter::create(dir / "out.zip");
  ASSERT_TRUE(writer);
  writer->set_timestamp(dos_timestamp(sys_days{2024y / 3 / 9} + 10h + 20min + 31s));
  ASSERT_TRUE(writer->add_directory("pkg/"));
  std::string text(300'000, 'x');
  std::size_t at = 0;
  ASSERT_TRUE(writer->add_reader(
      "pkg/a.txt", [&](std::span<std::uint8_t> buffer) -> std::expected<std::size_t, ZipError> {
        const std::size_t n = std::min<std::size_t>({buffer.size(), 1000, text.size() - at});
        std::memcpy(buffer.data(), text.data() + at, n);
        at += n;
        return n;
      }));
  const auto failed = writer->add_reader(
      "pkg/b.txt", [](std::span<std::uint8_t>) -> std::expected<std::size_t, ZipError> {
        return std::unexpected(ZipError::io_text("source gone"));
      });
  ASSERT_FALSE(failed);
  EXPECT_NE(failed.error().text.find("source gone"), std::string::npos);
  EXPECT_FALSE(writer->add_directory("pkg/")) << "a name is written once";
  ASSERT_TRUE(writer->add_directory("pkg/sub/", 0700));
  ASSERT_TRUE(writer->finish());

  const auto entries = fakes::zip_entries(dir / "out.zip");
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].name, "pkg/");
  EXPECT_EQ(entries[0].mode, 040755u);
  EXPECT_EQ(entries[0].method, 0);
  EXPECT_EQ(entries[0].bytes, "");
  EXPECT_EQ(entries[0].date, (44 << 9) | (3 << 5) | 9);
  EXPECT_EQ(entries[0].time, (10 << 11) | (20 << 5) | 15);
  EXPECT_EQ(entries[1].name, "pkg/a.txt");
  EXPECT_EQ(entries[1].mode, 0100644u);
  EXPECT_EQ(entries[1].method, 8);
  EXPECT_EQ(entries[1].bytes, text);
  EXPECT_EQ(entries[2].mode, 040700u);
  std::filesystem::remove_all(dir);
}

} // namespace
} // namespace base::archive
