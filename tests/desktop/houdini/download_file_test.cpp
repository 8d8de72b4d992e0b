#include "desktop/houdini/download_file.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace desktop::houdini {
namespace {

namespace fs = std::filesystem;

std::string random_text(std::size_t size) {
  std::string text(size, '\0');
  std::mt19937 random(11);
  for (auto& c : text)
    c = static_cast<char>(random());
  return text;
}

std::string read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream out;
  out << in.rdbuf();
  return out.str();
}

fs::path temp_file(std::string_view name) {
  return fs::path(::testing::TempDir()) / (std::string(name) + std::to_string(::getpid()));
}

// Pieces of every size around the block's and the write call's, as a connection hands them
// over.
TEST(DownloadFile, WritesAndDigestsEveryPieceInOrder) {
  const std::string text = random_text(4 * DownloadFile::kBlock + 4321);
  for (bool digest : {true, false}) {
    const fs::path path = temp_file("download-file");
    DownloadFile file(digest);
    ASSERT_TRUE(file.open(path).has_value());
    std::size_t at = 0;
    constexpr std::size_t kWrite = DownloadFile::kWriteBytes;
    for (std::size_t piece :
         {std::size_t{1}, DownloadFile::kBlock - 1, std::size_t{16384}, 2 * DownloadFile::kBlock,
          std::size_t{0}, std::size_t{8191}, kWrite - 1, kWrite + 1, 3 * kWrite}) {
      const std::size_t take = std::min(piece, text.size() - at);
      ASSERT_TRUE(file.write(std::span(text.data() + at, take)).has_value());
      at += take;
    }
    ASSERT_TRUE(file.write(std::span(text.data() + at, text.size() - at)).has_value());
    ASSERT_TRUE(file.close().has_value());
    EXPECT_EQ(read_all(path), text);
    EXPECT_EQ(file.md5(), digest ? base::crypto::to_hex(base::crypto::md5(text)) : "");
    fs::remove(path);
  }
}

TEST(DownloadFile, ADroppedFileKeepsEveryByteItWasGiven) {
  const std::string text = random_text(DownloadFile::kBlock + 100);
  const fs::path path = temp_file("download-file-dropped");
  {
    DownloadFile file(true);
    ASSERT_TRUE(file.open(path).has_value());
    ASSERT_TRUE(file.write(std::span(text.data(), text.size())).has_value());
  }
  EXPECT_EQ(read_all(path), text);
  fs::remove(path);
}

} // namespace
} // namespace desktop::houdini
