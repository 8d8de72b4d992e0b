#include "desktop/packages/package_manifest.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "zel/package/load_manifest.hpp"

namespace desktop::packages {
namespace {

namespace fs = std::filesystem;

class ReadPackageManifestTest : public ::testing::Test {
protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("bf-manifest-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  void write(std::string_view text) { std::ofstream(dir_ / "zel.toml", std::ios::binary) << text; }
  fs::path dir_;
};

TEST_F(ReadPackageManifestTest, ReadsTheSameModelAsThePackageManager) {
  write("[package]\npath = 'acme/rig'\nname = 'Rig'\nversion = '2'\n[compat]\nhoudini = "
        "'>=20.5,<22'\n");
  auto manifest = read_package_manifest(dir_);
  ASSERT_TRUE(manifest) << manifest.error().message;
  auto loaded = ::zel::package::load_manifest(dir_ / "zel.toml");
  ASSERT_TRUE(loaded);
  EXPECT_EQ(*manifest, *loaded);
  auto present = read_package_manifest_if_present(dir_);
  ASSERT_TRUE(present && *present);
  EXPECT_EQ(**present, *loaded);
}

TEST_F(ReadPackageManifestTest, MissingManifestIsAValidationErrorOrNothing) {
  auto manifest = read_package_manifest(dir_);
  ASSERT_FALSE(manifest);
  EXPECT_EQ(manifest.error().code, ErrorCode::ValidationError);
  EXPECT_EQ(manifest.error().message, "No zel.toml found at " + dir_.string());
  EXPECT_FALSE(manifest.error().status);

  auto present = read_package_manifest_if_present(dir_);
  ASSERT_TRUE(present);
  EXPECT_FALSE(*present);
  auto deeper = read_package_manifest_if_present(dir_ / "missing");
  ASSERT_TRUE(deeper);
  EXPECT_FALSE(*deeper);
}

TEST_F(ReadPackageManifestTest, UnreadableManifestIsAFilesystemError) {
  fs::create_directories(dir_ / "zel.toml");
  auto folder = read_package_manifest(dir_);
  ASSERT_FALSE(folder);
  EXPECT_EQ(folder.error().code, ErrorCode::FilesystemError);
  EXPECT_EQ(folder.error().message, "Failed to read zel.toml: Is a directory");
  // Present but unreadable is an error for the if-present form too, never "no manifest".
  auto present = read_package_manifest_if_present(dir_);
  ASSERT_FALSE(present);
  EXPECT_EQ(present.error().code, ErrorCode::FilesystemError);

  fs::remove(dir_ / "zel.toml");
  write("[package]\nname = \"\xc3\x28\"\n");
  auto utf8 = read_package_manifest(dir_);
  ASSERT_FALSE(utf8);
  EXPECT_EQ(utf8.error().message, "Failed to read zel.toml: stream did not contain valid UTF-8");
}

TEST_F(ReadPackageManifestTest, SyntaxAndReadingErrorsArePackageErrorsWithTheirPosition) {
  const std::pair<std::string, std::string> cases[] = {
      {"[package]\npath = 'acme/rig'\nname = 'n'\nversion = 1\n",
       "Failed to parse zel.toml: TOML parse error at line 4, column 11\n"
       "  |\n"
       "4 | version = 1\n"
       "  |           ^\n"
       "invalid type: integer `1`, expected a string\n"},
      {"[package]\npath = 'Acme/rig'\n",
       "Failed to parse zel.toml: TOML parse error at line 2, column 8\n"
       "  |\n"
       "2 | path = 'Acme/rig'\n"
       "  |        ^^^^^^^^^^\n"
       "'Acme' in package path 'Acme/rig' must be lowercase ASCII alphanumeric or hyphens, with no "
       "leading or trailing hyphen\n"},
      {"[compat]\nhoudini = 'x'\n",
       "Failed to parse zel.toml: TOML parse error at line 2, column 11\n"
       "  |\n"
       "2 | houdini = 'x'\n"
       "  |           ^^^\n"
       "invalid houdini version requirement: x\n"},
      // Columns and carets count characters, also behind multi-byte ones on the same line.
      {"package = { name = \"ééé\", path = 'É/b', version = '1' }\n",
       "Failed to parse zel.toml: TOML parse error at line 1, column 34\n"
       "  |\n"
       "1 | package = { name = \"ééé\", path = 'É/b', version = '1' }\n"
       "  |                                  ^^^^^\n"
       "'É' in package path 'É/b' must be lowercase ASCII alphanumeric or hyphens, with no "
       "leading or trailing hyphen\n"},
      {"[package]\npath = 'acme/rig'\nname = 'é'\n",
       "Failed to parse zel.toml: TOML parse error at line 1, column 1\n"
       "  |\n"
       "1 | [package]\n"
       "  | ^^^^^^^^^\n"
       "missing field `version`\n"},
  };
  for (const auto& [text, message] : cases) {
    write(text);
    auto manifest = read_package_manifest(dir_);
    ASSERT_FALSE(manifest) << text;
    EXPECT_EQ(manifest.error().code, ErrorCode::PackageError);
    EXPECT_EQ(manifest.error().message, message);
  }

  write("[package]\npath = 'a/b'\n  name = = 'x'\n");
  auto syntax = read_package_manifest(dir_);
  ASSERT_FALSE(syntax);
  EXPECT_EQ(syntax.error().code, ErrorCode::PackageError);
  EXPECT_TRUE(syntax.error().message.starts_with(
      "Failed to parse zel.toml: TOML parse error at line 3, column "));
  EXPECT_NE(syntax.error().message.find("\n3 |   name = = 'x'\n"), std::string::npos);
}

} // namespace
} // namespace desktop::packages
