#include "zel/package/load_manifest.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fmt/format.h>

#include <fstream>

#include "base/toml/toml_file_error.hpp"
#include "zel/package/package_platform.hpp"

namespace zel::package {
namespace {

namespace fs = std::filesystem;

class LoadManifestTest : public ::testing::Test {
protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("zel-manifest-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    fs::permissions(dir_, fs::perms::owner_all, ec);
    fs::remove_all(dir_, ec);
  }
  fs::path write(const std::string& name, std::string_view text) {
    const fs::path path = dir_ / name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  fs::path dir_;
};

TEST_F(LoadManifestTest, LoadsAManifest) {
  auto manifest =
      load_manifest(write("zel.toml", "[package]\npath = 'a/b'\nname = 'n'\nversion = '1'\n"));
  ASSERT_TRUE(manifest) << manifest.error().message();
  EXPECT_EQ(manifest->package.path.text(), "a/b");
}

TEST_F(LoadManifestTest, MissingFileOrFolderIsNotFound) {
  for (const fs::path& path : {dir_ / "zel.toml", dir_ / "no" / "zel.toml"}) {
    auto manifest = load_manifest(path);
    ASSERT_FALSE(manifest);
    EXPECT_EQ(manifest.error().kind, ManifestError::Kind::NotFound);
    EXPECT_EQ(manifest.error().message(), "manifest not found: " + path.string());
  }
}

TEST_F(LoadManifestTest, UnreadableFilesAreReadErrors) {
  auto folder = load_manifest(dir_);
  ASSERT_FALSE(folder);
  EXPECT_EQ(folder.error().kind, ManifestError::Kind::Read);
  EXPECT_EQ(folder.error().message(),
            "failed to read manifest at " + dir_.string() + ": Is a directory");

  auto bad_utf8 = load_manifest(write("zel.toml", "[package]\nname = \"\xff\"\n"));
  ASSERT_FALSE(bad_utf8);
  EXPECT_EQ(bad_utf8.error().kind, ManifestError::Kind::Read);
  ASSERT_TRUE(bad_utf8.error().io);
  EXPECT_EQ(bad_utf8.error().io->message(), "stream did not contain valid UTF-8");
}

TEST_F(LoadManifestTest, StatusFaultsOtherThanAbsenceAreErrors) {
  // A symbolic link loop cannot be followed: the file is there but unreadable.
  fs::create_symlink(dir_ / "b", dir_ / "a");
  fs::create_symlink(dir_ / "a", dir_ / "b");
  auto manifest = load_manifest(dir_ / "a");
  ASSERT_FALSE(manifest);
  EXPECT_EQ(manifest.error().kind, ManifestError::Kind::Read);
  EXPECT_NE(manifest.error().message().find("failed to read manifest at "), std::string::npos);
}

TEST_F(LoadManifestTest, PermissionFaultIsAnErrorNotAMissingManifest) {
  if (::geteuid() == 0)
    GTEST_SKIP() << "root reads everything";
  const fs::path locked = dir_ / "locked";
  fs::create_directories(locked);
  write("locked/zel.toml", "[package]\n");
  fs::permissions(locked, fs::perms::none);
  auto manifest = load_manifest(locked / "zel.toml");
  fs::permissions(locked, fs::perms::owner_all);
  ASSERT_FALSE(manifest);
  EXPECT_EQ(manifest.error().kind, ManifestError::Kind::Read);
}

TEST_F(LoadManifestTest, ParseErrorsShowTheFaultyLine) {
  const fs::path path = write("zel.toml", "[package]\npath = 'a/b'\nname = 'n'\nversion = 1\n");
  auto manifest = load_manifest(path);
  ASSERT_FALSE(manifest);
  EXPECT_EQ(manifest.error().kind, ManifestError::Kind::Parse);
  EXPECT_EQ(manifest.error().message(), "failed to parse manifest at " + path.string() +
                                            ": TOML parse error at line 4, column 11\n"
                                            "  |\n"
                                            "4 | version = 1\n"
                                            "  |           ^\n"
                                            "invalid type: integer `1`, expected a string\n");

  auto empty = load_manifest(write("empty.toml", ""));
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error().kind, ManifestError::Kind::Parse);
  EXPECT_NE(empty.error().message().find("missing field `package`"), std::string::npos);

  // A fault in any section fails the load, at the faulty value.
  const fs::path deps = write("deps.toml", "[package]\npath = 'a/b'\nname = 'n'\nversion = '1'\n"
                                           "[dependencies]\n'x/y' = 5\n");
  auto broken = load_manifest(deps);
  ASSERT_FALSE(broken);
  EXPECT_EQ(broken.error().kind, ManifestError::Kind::Parse);
  EXPECT_EQ(broken.error().message(), "failed to parse manifest at " + deps.string() +
                                          ": TOML parse error at line 6, column 9\n"
                                          "  |\n"
                                          "6 | 'x/y' = 5\n"
                                          "  |         ^\n"
                                          "data did not match any variant of untagged enum "
                                          "DependencySpecRepr\n");

  auto syntax = load_manifest(write("syntax.toml", "[package\n"));
  ASSERT_FALSE(syntax);
  EXPECT_EQ(syntax.error().kind, ManifestError::Kind::Parse);
  EXPECT_NE(syntax.error().message().find(": TOML parse error at line 1, column"),
            std::string::npos);
}

TEST_F(LoadManifestTest, PathsThatAreNotUnicodeAreShownWithReplacementCharacters) {
  auto manifest = load_manifest(dir_ / "bad\xff" / "zel.toml");
  ASSERT_FALSE(manifest);
  EXPECT_NE(manifest.error().message().find("bad\xEF\xBF\xBD/zel.toml"), std::string::npos);

  // The same for the other TOML files' errors.
  const fs::path odd = fs::path("/x") / "bad\xff.toml";
  EXPECT_EQ(
      (base::fs::IoOp{"read TOML file", odd, base::fs::IoError::from_errno(EACCES)}.message()),
      "failed to read TOML file /x/bad\xEF\xBF\xBD.toml");
  EXPECT_EQ(
      (base::toml::TomlFileError{base::toml::TomlFileError::Kind::Parse, std::nullopt, odd, "m"}
           .message()),
      "Failed to parse TOML file: /x/bad\xEF\xBF\xBD.toml");
}

TEST(PackagePlatformTest, ParsesExactIdentifiersOnly) {
  for (std::size_t i = 0; i < kPlatformIds.size(); ++i) {
    auto platform = parse_platform(kPlatformIds[i]);
    ASSERT_TRUE(platform);
    EXPECT_EQ(platform_to_string(*platform), kPlatformIds[i]);
  }
  for (std::string_view bad : {"Windows-x86_64", "windows_x86_64", " universal", ""}) {
    auto platform = parse_platform(bad);
    ASSERT_FALSE(platform);
    EXPECT_EQ(platform.error().message(),
              fmt::format("unknown platform '{}'; expected one of: linux-x86_64, "
                          "linux-aarch64, macos-x86_64, macos-aarch64, "
                          "windows-x86_64, windows-aarch64, universal",
                          bad));
  }
  EXPECT_NE(current_platform(), PackagePlatform::Universal);
  EXPECT_FALSE(has_native_platforms({}));
  EXPECT_FALSE(has_native_platforms({PackagePlatform::Universal}));
  EXPECT_TRUE(has_native_platforms({PackagePlatform::Universal, PackagePlatform::LinuxX86_64}));
}

} // namespace
} // namespace zel::package
