#include "zel/core/python/uv_archive.hpp"

#include "base/archive/archive_builders.hpp"

#include <fstream>
#include <gtest/gtest.h>

namespace zel::core {
namespace {

namespace fs = std::filesystem;
using archive_test::Bytes;
using archive_test::ZipItem;

ZipItem entry(std::string name, std::string content) {
  return {.name = std::move(name), .content = archive_test::to_bytes(content)};
}

const fs::path kDestination = "/home/u/.zel/tools/uv.exe";

TEST(UvZip, PicksTheFirstCaseSensitiveMatch) {
  auto nested = read_uv_binary_from_zip(
      archive_test::build_zip({entry("uv-x86_64-pc-windows-msvc/uvx.exe", "uvx"),
                               entry("uv-x86_64-pc-windows-msvc/uvw.exe", "uvw"),
                               entry("uv-x86_64-pc-windows-msvc/uv.exe", "UV"),
                               entry("other/uv.exe", "second")}),
      kDestination, "uv.exe");
  ASSERT_TRUE(nested) << nested.error().message();
  EXPECT_EQ(*nested, archive_test::to_bytes("UV"));

  auto upper = read_uv_binary_from_zip(archive_test::build_zip({entry("UV.EXE", "x")}),
                                       kDestination, "uv.exe");
  ASSERT_FALSE(upper);
  EXPECT_EQ(upper.error().message(), "UV binary not found in archive");
  EXPECT_FALSE(read_uv_binary_from_zip(archive_test::build_zip({}), kDestination, "uv.exe"));
}

TEST(UvZip, Failures) {
  auto html = read_uv_binary_from_zip(archive_test::to_bytes("<html>502 Bad Gateway</html>"),
                                      kDestination, "uv.exe");
  ASSERT_FALSE(html);
  EXPECT_EQ(html.error().message(), "Failed to read UV zip archive");
  EXPECT_FALSE(html.error().causes().empty());

  ZipItem bad_crc = entry("uv.exe", "binary");
  bad_crc.crc = 7;
  auto crc = read_uv_binary_from_zip(archive_test::build_zip({bad_crc}), kDestination, "uv.exe");
  ASSERT_FALSE(crc);
  EXPECT_EQ(crc.error().message(),
            "failed to read UV binary from archive for " + kDestination.string());
  EXPECT_EQ(crc.error().causes(), CauseChain{"Invalid checksum"});

  ZipItem locked = entry("README", "x");
  locked.flags = 1;
  auto encrypted = read_uv_binary_from_zip(archive_test::build_zip({locked, entry("uv.exe", "ok")}),
                                           kDestination, "uv.exe");
  ASSERT_FALSE(encrypted);
  EXPECT_TRUE(encrypted.error().is<PythonError::Zip>());
  EXPECT_EQ(encrypted.error().causes(), CauseChain{"Password required to decrypt file"});
}

TEST(UvTar, UnpacksTheMatchToTheDestination) {
  fs::path dir = fs::path(testing::TempDir()) / "uv_tar";
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::path destination = dir / "uv";
  std::ofstream(destination) << "stale content that is longer";

  Bytes archive =
      archive_test::build_tar_gz({{.name = "uv-x86_64-unknown-linux-gnu/uvx", .content = "uvx"},
                                  {.name = "uv-x86_64-unknown-linux-gnu/uv", .content = "new uv"}});
  ASSERT_TRUE(unpack_uv_binary_from_tar(archive, destination, "uv"));
  std::ifstream in(destination);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "new uv");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);

  auto missing = unpack_uv_binary_from_tar(
      archive_test::build_tar_gz({{.name = "README", .content = "x"}}), destination, "uv.exe");
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.error().is<PythonError::UvBinaryNotInArchive>());

  Bytes cut = archive_test::build_tar_gz(
      {{.name = "pad", .content = std::string(50000, 'p')}, {.name = "uv", .content = "x"}});
  cut.resize(cut.size() / 2);
  auto truncated = unpack_uv_binary_from_tar(cut, destination, "uv");
  ASSERT_FALSE(truncated);
  EXPECT_EQ(truncated.error().message(),
            "failed to read UV tar archive for " + destination.string());
  fs::remove_all(dir);
}

TEST(UvTar, ALinkAtTheDestinationIsNotFollowed) {
  fs::path dir = fs::path(testing::TempDir()) / "uv_tar_link";
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir / "elsewhere") << "keep";
  fs::path destination = dir / "uv";
  fs::create_symlink(dir / "elsewhere", destination);

  auto refused = unpack_uv_binary_from_tar(
      archive_test::build_tar_gz({{.name = "uv", .content = "new uv"}}), destination, "uv");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "failed to unpack UV binary to " + destination.string());
  std::ifstream in(dir / "elsewhere");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep");
  fs::remove_all(dir);
}

} // namespace
} // namespace zel::core
