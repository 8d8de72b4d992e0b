#include "zel/core/store/lock_file.hpp"

#include <fstream>

#include <gtest/gtest.h>

namespace zel::core {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kPackage = "[package]\nname = \"me/proj\"\nversion = \"0.1.0\"\n";

ProjectLock read(std::string_view text) {
  auto lock = parse_project_lock(text, "zel.lock");
  EXPECT_TRUE(lock) << text << "\n" << (lock ? "" : lock.error().toml_error);
  return lock ? *lock : ProjectLock{};
}

// The cause of a failed read: the detail message and the line naming its keys.
std::string cause(std::string_view text) {
  auto lock = parse_project_lock(text, "zel.lock");
  if (lock)
    return "<read>";
  EXPECT_EQ(lock.error().kind, base::toml::TomlFileError::Kind::Parse);
  EXPECT_EQ(lock.error().message(), "Failed to parse TOML file: zel.lock");
  return lock.error().toml_error;
}

TEST(LockFileTest, ReadsEveryRecordAndSkipsUnknownKeys) {
  const ProjectLock lock = read(R"(
extra = { x = [1, 2.5, true] }
[package]
name = "me/proj"
version = ""
note = 1979-05-27T07:32:00Z

[dependencies."acme/tools"]
version = "1.2.0"
checksum = "not-a-digest"
name = "ignored"
source = { type = "url", url = "https://x/t.zip", version = "1.2", extra = [] }

[dependencies."acme/dev".source]
type = "path"
path = '..\dev tools'
url = "ignored too"

[dependencies."acme/dev"]
version = """
0.0.1"""

[python_dependencies]
numpy = { version = "1.26.4" }
Pillow.version = "10.0.0"

[metadata]
generated_at = "yesterday"
platform = "nowhere"
)");
  EXPECT_EQ(lock.package, (LockPackageInfo{"me/proj", ""}));
  ASSERT_EQ(lock.dependencies.size(), 2u);
  EXPECT_EQ(lock.dependencies.at("acme/tools"),
            (LockedDependency{"1.2.0", "not-a-digest", LockedUrlSource{"https://x/t.zip", "1.2"}}));
  EXPECT_EQ(lock.dependencies.at("acme/dev"),
            (LockedDependency{"0.0.1", std::nullopt, LockedPathSource{fs::path("..\\dev tools")}}));
  EXPECT_EQ(lock.python_dependencies.size(), 2u);
  EXPECT_EQ(lock.python_dependencies.at("Pillow").version, "10.0.0");
  EXPECT_EQ(lock.metadata, (LockMetadata{"yesterday", std::nullopt, "nowhere"}));
}

TEST(LockFileTest, OptionalPartsAbsentOrEmpty) {
  const ProjectLock bare = read(kPackage);
  EXPECT_TRUE(bare.dependencies.empty());
  EXPECT_TRUE(bare.python_dependencies.empty());
  EXPECT_FALSE(bare.metadata);

  const ProjectLock empty_metadata = read(std::string(kPackage) + "[metadata]\n");
  EXPECT_EQ(empty_metadata.metadata, LockMetadata{});
}

TEST(LockFileTest, MapsIterateInByteOrderOfNames) {
  const ProjectLock lock = read(std::string(kPackage) + R"(
[dependencies."b/x"]
version = "1"
source = { type = "path", path = "b" }
[dependencies."a/y"]
version = "1"
source = { type = "path", path = "a" }
[dependencies."B/z"]
version = "1"
source = { type = "path", path = "B" }
)");
  std::vector<std::string> names;
  for (const auto& [name, dependency] : lock.dependencies)
    names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"B/z", "a/y", "b/x"}));
}

TEST(LockFileTest, PositionalForms) {
  const ProjectLock lock = read(R"(
package = ["me/proj", "2.0", "extra ignored"]
metadata = ["t", "z", "p"]
[dependencies]
"a/b" = ["1.0", "sum", ["url", "https://u", "0.9"]]
"c/d" = ["2.0", "sum", ["path", "p"]]
[python_dependencies]
six = ["1.16"]
)");
  EXPECT_EQ(lock.package, (LockPackageInfo{"me/proj", "2.0"}));
  EXPECT_EQ(lock.metadata, (LockMetadata{"t", "z", "p"}));
  EXPECT_EQ(lock.dependencies.at("a/b").source, LockedSource(LockedUrlSource{"https://u", "0.9"}));
  EXPECT_EQ(lock.dependencies.at("c/d").source, LockedSource(LockedPathSource{"p"}));
  EXPECT_EQ(lock.python_dependencies.at("six").version, "1.16");
}

struct FailCase {
  const char* name;
  std::string text;
  std::string cause;
};

std::string dep(std::string_view body) {
  return std::string(kPackage) + "[dependencies.\"a/b\"]\nversion = \"1\"\n" + std::string(body);
}

TEST(LockFileTest, ReadingErrorsNameTheirKeys) {
  const std::vector<FailCase> cases = {
      {"empty file", "", "missing field `package`\n"},
      {"package missing version", "[package]\nname = 'x'\n",
       "missing field `version`\nin `package`\n"},
      {"package as a string", "package = 'x'\n",
       "invalid type: string \"x\", expected struct LockPackageInfo\nin `package`\n"},
      {"package array too short", "package = ['x']\n",
       "invalid length 1, expected struct LockPackageInfo with 2 elements\nin `package`\n"},
      {"metadata array too short", "metadata = ['a', 'b']\n" + std::string(kPackage),
       "invalid length 2, expected struct LockMetadata with 3 elements\nin `metadata`\n"},
      {"bare date-time as text", std::string(kPackage) + "[metadata]\ngenerated_at = 2024-01-01\n",
       "invalid type: map, expected a string\nin `metadata.generated_at`\n"},
      {"dependencies as array of tables",
       std::string(kPackage) + "[[dependencies]]\nversion = '1'\n",
       "invalid type: sequence, expected a map\nin `dependencies`\n"},
      {"python dependencies as integer", "python_dependencies = 3\n" + std::string(kPackage),
       "invalid type: integer `3`, expected a map\nin `python_dependencies`\n"},
      {"dependencies as date-time", "dependencies = 1979-05-27\n" + std::string(kPackage),
       "invalid type: string \"1979-05-27\", expected struct LockedDependency\nin "
       "`dependencies`\n"},
      {"dependency without source", dep(""), "missing field `source`\nin `dependencies.a/b`\n"},
      {"python dependency as boolean",
       std::string(kPackage) + "[python_dependencies]\nsix = true\n",
       "invalid type: boolean `true`, expected struct LockedPythonDependency\nin "
       "`python_dependencies.six`\n"},
      {"source as string", dep("source = 'x'\n"),
       "invalid type: string \"x\", expected internally tagged enum LockedSource\nin "
       "`dependencies.a/b.source`\n"},
      {"source without type", dep("source = { path = 'p' }\n"),
       "missing field `type`\nin `dependencies.a/b.source`\n"},
      {"source type git", dep("source = { type = 'git' }\n"),
       "unknown variant `git`, expected `url` or `path`\nin `dependencies.a/b.source.type`\n"},
      {"source type upper case", dep("source = { type = 'URL' }\n"),
       "unknown variant `URL`, expected `url` or `path`\nin `dependencies.a/b.source.type`\n"},
      {"source type integer", dep("source = { type = 1 }\n"),
       "invalid type: integer `1`, expected variant identifier\nin "
       "`dependencies.a/b.source.type`\n"},
      {"source type beyond i64", dep("source = { type = 9223372036854775808 }\n"),
       "invalid value: integer `9223372036854775808`, expected variant index 0 <= i < 2\nin "
       "`dependencies.a/b.source.type`\n"},
      {"source type beyond u64", dep("source = { type = 18446744073709551616 }\n"),
       "invalid type: integer `18446744073709551616` as i128, expected variant identifier\nin "
       "`dependencies.a/b.source.type`\n"},
      {"source type beyond i128",
       dep("source = { type = 340282366920938463463374607431768211455 }\n"),
       "invalid type: integer `340282366920938463463374607431768211455` as u128, expected variant "
       "identifier\nin `dependencies.a/b.source.type`\n"},
      {"array source tag beyond i64", dep("source = [9223372036854775808, 'p']\n"),
       "invalid value: integer `9223372036854775808`, expected variant index 0 <= i < 2\nin "
       "`dependencies.a/b.source`\n"},
      {"array source empty", dep("source = []\n"),
       "missing field `type`\nin `dependencies.a/b.source`\n"},
      {"array source too long", dep("source = ['path', 'p', 'q']\n"),
       "invalid length 2, expected 1 element in sequence\nin `dependencies.a/b.source`\n"},
      {"source as date-time", dep("source = 1979-05-27\n"),
       "missing field `type`\nin `dependencies.a/b.source`\n"},
      {"array source tag boolean", dep("source = [true]\n"),
       "invalid type: boolean `true`, expected variant identifier\nin `dependencies.a/b.source`\n"},
      {"url source without version", dep("source = { type = 'url', url = 'u' }\n"),
       "missing field `version`\nin `dependencies.a/b.source`\n"},
      {"url source without url or version", dep("source = { type = 'url' }\n"),
       "missing field `url`\nin `dependencies.a/b.source`\n"},
      {"path not a string", dep("source = { type = 'path', path = 3 }\n"),
       "invalid type: integer `3`, expected path string\nin `dependencies.a/b.source.path`\n"},
      {"path source array too short", dep("source = ['path']\n"),
       "invalid length 0, expected struct variant LockedSource::Path with 1 element\nin "
       "`dependencies.a/b.source`\n"},
      {"overflow under an unknown key",
       std::string(kPackage) + "[other]\nx = 340282366920938463463374607431768211456\n",
       "integer number overflowed\nin `other.x`\n"},
      {"float overflow", "x = 1e400\n" + std::string(kPackage),
       "floating-point number overflowed\nin `x`\n"},
      {"first key in byte order wins",
       "python_dependencies = 1\nmetadata = 1\ndependencies = 1\n[package]\n",
       "invalid type: integer `1`, expected a map\nin `dependencies`\n"},
  };
  for (const FailCase& c : cases)
    EXPECT_EQ(cause(c.text), c.cause) << c.name;
}

TEST(LockFileTest, SyntaxErrorIsAParseErrorWithTheReadersPosition) {
  const std::string detail = cause("[package]\nname = 'a'\nname = 'b'\n");
  EXPECT_TRUE(detail.starts_with("TOML parse error at line 3, column ")) << detail;

  // A dotted key of 20,000 parts is refused by depth instead of ending the program.
  std::string key = "a";
  for (int i = 1; i < 20'000; ++i)
    key += ".a";
  const std::string deep = cause(key + " = 1\n");
  EXPECT_TRUE(deep.starts_with("TOML parse error at line 1, column ")) << deep.substr(0, 80);
  EXPECT_TRUE(deep.ends_with("document nested deeper than 128 levels\n"));
}

class LockFileDiskTest : public ::testing::Test {
protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("lock_file_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path write(std::string_view name, std::string_view bytes) {
    const fs::path path = dir_ / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  fs::path dir_;
};

TEST_F(LockFileDiskTest, ReadsTheFileAnewEachTime) {
  const fs::path path = write("zel.lock", kPackage);
  auto first = read_lock_file(path);
  ASSERT_TRUE(first) << first.error().message();
  EXPECT_EQ(first->package.name, "me/proj");

  write("zel.lock", "[package]\nname = 'other'\nversion = '2'\n");
  auto second = read_lock_file(path);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->package.name, "other");
}

TEST_F(LockFileDiskTest, UnreadableFilesAreIoErrors) {
  fs::create_directories(dir_ / "folder.lock");
  const std::vector<fs::path> paths = {dir_ / "missing.lock", dir_ / "folder.lock",
                                       write("latin1.lock", "[package]\nname = '\xE9'\n")};
  for (const fs::path& path : paths) {
    auto lock = read_lock_file(path);
    ASSERT_FALSE(lock) << path;
    EXPECT_EQ(lock.error().toml.kind, base::toml::TomlFileError::Kind::Io) << path;
    EXPECT_EQ(lock.error().message(), "failed to read TOML lock file " + path.string());
  }
}

TEST_F(LockFileDiskTest, ShapeErrorsShowThePathWithTheDetailAsCause) {
  const fs::path path = write("zel.lock", "");
  auto lock = read_lock_file(path);
  ASSERT_FALSE(lock);
  EXPECT_EQ(lock.error().message(), "Failed to parse TOML file: " + path.string());
  EXPECT_EQ(lock.error().toml.cause(), "missing field `package`\n");
}

} // namespace
} // namespace zel::core
