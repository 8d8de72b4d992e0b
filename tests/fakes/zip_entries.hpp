// Every entry of a zip archive as the tests check it: the stored name, the decoded bytes, the
// local header's DOS time and date, the Unix mode and the compression method, in archive order.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "base/archive/zip_reader.hpp"
#include "fakes/files.hpp"

namespace fakes {

struct ZipEntryContents {
  std::string name;
  std::string bytes;
  std::uint16_t time = 0;
  std::uint16_t date = 0;
  std::uint32_t mode = 0;
  std::uint16_t method = 0;
};

inline std::vector<ZipEntryContents> zip_entries(const std::filesystem::path& archive) {
  const std::string raw = read_file(archive);
  auto zip = base::archive::ZipArchive::open_file(archive);
  EXPECT_TRUE(zip) << archive;
  std::vector<ZipEntryContents> out;
  for (std::size_t i = 0; zip && i < zip->size(); ++i) {
    const auto& entry = zip->entry(i);
    auto reader = zip->open_entry(i);
    EXPECT_TRUE(reader) << entry.name;
    std::string bytes;
    char buffer[64 * 1024];
    while (reader) {
      auto n = reader->read(buffer, sizeof buffer);
      EXPECT_TRUE(n) << entry.name;
      if (!n || *n == 0)
        break;
      bytes.append(buffer, *n);
    }
    const auto at = entry.local_header_offset;
    auto u16 = [&](std::size_t offset) {
      return static_cast<std::uint16_t>(static_cast<unsigned char>(raw[at + offset]) |
                                        static_cast<unsigned char>(raw[at + offset + 1]) << 8);
    };
    out.push_back(
        {entry.name, bytes, u16(10), u16(12), entry.unix_mode().value_or(0), entry.method});
  }
  return out;
}

} // namespace fakes
