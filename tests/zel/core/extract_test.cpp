#include "zel/core/fetch/archive_root.hpp"
#include "zel/core/fetch/extract.hpp"

#include "base/archive/archive_builders.hpp"
#include "base/log/backend.hpp"

#include <fstream>
#include <gtest/gtest.h>
#include <mutex>

namespace zel::core {
namespace {

namespace fs = std::filesystem;
using archive_test::Bytes;
using archive_test::TarItem;
using archive_test::ZipItem;

class CapturedLog : public base::log::Backend {
public:
  bool enabled(std::string_view, base::log::Level) const override { return true; }
  void write(std::string_view target, base::log::Level level, std::string_view message) override {
    std::lock_guard lock(mutex_);
    records.push_back(std::string(base::log::level_name(level)) + " " + std::string(target) + " " +
                      std::string(message));
  }
  void flush() override {}
  std::vector<std::string> records;

private:
  std::mutex mutex_;
};

class Extract : public testing::Test {
protected:
  fs::path root_ =
      fs::path(testing::TempDir()) /
      ("extract_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
  fs::path dest_ = root_ / "out" / "pkg-1.0";
  std::shared_ptr<CapturedLog> log_ = std::make_shared<CapturedLog>();

  void SetUp() override {
    fs::remove_all(root_);
    fs::create_directories(root_);
    base::log::set_backend(log_);
  }
  void TearDown() override {
    base::log::set_backend(nullptr);
    fs::remove_all(root_);
  }

  fs::path write_archive(const Bytes& bytes, std::string name = "archive") {
    fs::path path = root_ / name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return path;
  }
  std::expected<void, ArchiveError> extract(const Bytes& bytes) {
    return extract_archive(write_archive(bytes), dest_);
  }
  // Every regular file and folder under the destination, '/'-joined, folders with a '/'.
  std::vector<std::string> tree() {
    std::vector<std::string> out;
    for (auto& e : fs::recursive_directory_iterator(dest_)) {
      std::string rel = fs::relative(e.path(), dest_).generic_string();
      out.push_back(e.is_directory() ? rel + "/" : rel);
    }
    std::sort(out.begin(), out.end());
    return out;
  }
  std::string read(const fs::path& relative) {
    std::ifstream in(dest_ / relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

ZipItem file(std::string name, std::string content = "x") {
  return {.name = std::move(name), .content = archive_test::to_bytes(content)};
}
TarItem tar_file(std::string name, std::string content = "x") {
  return {.name = std::move(name), .content = std::move(content)};
}

TEST(ArchiveRootTable, DetectsLayoutCommonFolderOrNothing) {
  struct Case {
    std::vector<std::string> names;
    ArchiveRoot root;
  };
  const Case cases[] = {
      {{"tool.json", "tool/", "tool/otls/a.hda"}, {"tool", "tool.json"}},
      {{"tool/otls/a.hda", "tool.json"}, {"tool", "tool.json"}},
      {{"tool.json", "readme.txt"}, {}},
      {{"tool.json", "other/a"}, {}},
      {{"a.json", "b.json", "a/x"}, {}},
      {{"pkg/a.txt", "pkg/b/c.txt"}, {"pkg", std::nullopt}},
      {{"pkg\\a.txt", "pkg/b"}, {"pkg", std::nullopt}},
      {{"pkg/a.txt", "pkg2/b.txt"}, {}},
      {{"a/x", "b/y"}, {}},
      {{"../evil.txt"}, {"..", std::nullopt}},
      {{"pkg/a.txt", "../evil.txt"}, {}},
      {{"./a", "./b"}, {".", std::nullopt}},
      {{"readme.txt"}, {}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(detect_archive_root(c.names), c.root) << testing::PrintToString(c.names);
  }
}

TEST(PathRules, TraversalSafeNamesAndStripping) {
  for (std::string_view bad : {"..", "../x", "a/../b", "..\\x", "a\\..\\b", "a/.."})
    EXPECT_EQ(check_path_traversal(bad).error().message(),
              "Archive contains path traversal attempt: " + std::string(bad));
  for (std::string_view good : {"a", "a/b", "..a/b..", "a/...", "./a"})
    EXPECT_TRUE(check_path_traversal(good)) << good;

  const std::pair<std::string_view, std::optional<std::string>> safe[] = {
      {"a/b.txt", "a/b.txt"},
      {"/abs/x.txt", "abs/x.txt"},
      {"C:\\win\\x", "win/x"},
      {"C:x", "x"},
      {"\\\\server\\share\\x", "x"},
      {"//server/share/x", "x"},
      {"a/C:/b", "a/C:/b"},
      {"a/./b/../c", "a/c"},
      {"../evil.txt", std::nullopt},
      {"a/../../x", std::nullopt},
      {std::string_view("a\0b", 3), std::nullopt},
      {"dir/", "dir"},
      {"./", ""},
  };
  for (const auto& [name, expected] : safe)
    EXPECT_EQ(zip_safe_name(name), expected) << name;

  EXPECT_EQ(strip_root_prefix("pkg/..\\x", "pkg"), "..\\x");
  EXPECT_EQ(strip_root_prefix("pkg/", "pkg"), "");
  EXPECT_EQ(strip_root_prefix("pkgx/a", "pkg"), "pkgx/a");
  EXPECT_EQ(strip_root_prefix("../evil.txt", ".."), "evil.txt");
  EXPECT_FALSE(relative_parts("/etc/passwd"));
  EXPECT_FALSE(relative_parts("C:\\x"));
  EXPECT_FALSE(relative_parts("\\\\server\\share\\x"));
}

TEST_F(Extract, FormatIsDecidedByMagicBytes) {
  const std::pair<Bytes, std::string> cases[] = {
      {{}, "[]"},
      {{0x50, 0x4B, 0x03}, "[50, 4B, 03]"},
      {{0x25, 0x50, 0x44, 0x46, 0x2D}, "[25, 50, 44, 46]"},
  };
  for (const auto& [bytes, shown] : cases) {
    auto result = extract(bytes);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message(),
              "Failed to extract archive: Unrecognized archive format (magic bytes: " + shown +
                  "); expected ZIP (PK..) or gzip/tar.gz (1F 8B)");
  }
  auto missing = extract_archive(root_ / "missing", dest_);
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.error().is<ArchiveError::IoError>());

  // The name plays no part: a tar.gz called .zip is still a tar.gz.
  fs::path misnamed =
      write_archive(archive_test::build_tar_gz({tar_file("pkg/a.txt", "A")}), "pkg.zip");
  ASSERT_TRUE(extract_archive(misnamed, dest_));
  EXPECT_EQ(read("a.txt"), "A");
}

TEST_F(Extract, ZipRootsAndKinds) {
  ASSERT_TRUE(extract(
      archive_test::build_zip({file("tool.json"), file("tool/"), file("tool/otls/a.hda", "hda")})));
  EXPECT_EQ(tree(), (std::vector<std::string>{"otls/", "otls/a.hda"}));
  EXPECT_EQ(read("otls/a.hda"), "hda");

  fs::remove_all(dest_);
  ASSERT_TRUE(extract(archive_test::build_zip({file("tool.json", "{}"), file("readme.txt")})));
  EXPECT_EQ(tree(), (std::vector<std::string>{"readme.txt", "tool.json"}));

  fs::remove_all(dest_);
  ASSERT_TRUE(extract(archive_test::build_zip({file("pkg/a.txt"), file("pkg/b/c.txt")})));
  EXPECT_EQ(tree(), (std::vector<std::string>{"a.txt", "b/", "b/c.txt"}));

  fs::remove_all(dest_);
  ASSERT_TRUE(extract(archive_test::build_zip({file("pkg/a.txt"), file("pkg2/b.txt")})));
  EXPECT_EQ(tree(), (std::vector<std::string>{"pkg/", "pkg/a.txt", "pkg2/", "pkg2/b.txt"}));

  // docs/ is a folder, docs without the slash would be an empty file; a lone file is kept.
  fs::remove_all(dest_);
  ASSERT_TRUE(extract(archive_test::build_zip({file("docs/", ""), file("readme.txt")})));
  EXPECT_EQ(tree(), (std::vector<std::string>{"docs/", "readme.txt"}));
  fs::remove_all(dest_);
  ASSERT_TRUE(extract(archive_test::build_zip({file("docs", ""), file("readme.txt")})));
  EXPECT_EQ(tree(), (std::vector<std::string>{"docs", "readme.txt"}));
  fs::remove_all(dest_);
  ASSERT_TRUE(extract(archive_test::build_zip({file("readme.txt", "hi")})));
  EXPECT_EQ(tree(), (std::vector<std::string>{"readme.txt"}));
}

TEST_F(Extract, ZipHostileNamesAndLinks) {
  ZipItem link = file("link/", "/etc");
  link.external_attributes = 0120777u << 16;
  ASSERT_TRUE(extract(archive_test::build_zip(
      {file("../evil.txt"), file("/abs/x.txt", "abs"), link, file("b.txt")})));
  EXPECT_EQ(tree(), (std::vector<std::string>{"abs/", "abs/x.txt", "b.txt"}));
  EXPECT_FALSE(fs::exists(root_ / "out" / "evil.txt"));
  EXPECT_EQ(
      log_->records,
      (std::vector<std::string>{
          "WARN zel_core::archive_fetcher::extract Skipping file with invalid path in archive",
          "WARN zel_core::archive_fetcher::extract Skipping symlink entry in archive: link (links "
          "are not extracted)"}));

  // A link already in the destination is never followed.
  fs::remove_all(dest_);
  fs::create_directories(dest_);
  fs::create_directories(root_ / "outside");
  fs::create_directory_symlink(root_ / "outside", dest_ / "sub");
  fs::create_symlink(root_ / "outside" / "f", dest_ / "f");
  auto through_dir = extract(archive_test::build_zip({file("sub/a.txt"), file("other/b")}));
  ASSERT_FALSE(through_dir);
  EXPECT_TRUE(through_dir.error().is<ArchiveError::IoError>());
  auto through_file = extract(archive_test::build_zip({file("f"), file("g")}));
  ASSERT_FALSE(through_file);
  EXPECT_TRUE(fs::is_empty(root_ / "outside"));
}

TEST_F(Extract, ZipFailures) {
  ZipItem bad_crc = file("a.txt", "content");
  bad_crc.crc = 1;
  auto crc = extract(archive_test::build_zip({bad_crc}));
  ASSERT_FALSE(crc);
  EXPECT_EQ(crc.error().message(), "IO error: Invalid checksum");

  ZipItem locked = file("secret");
  locked.flags = 1;
  auto encrypted = extract(archive_test::build_zip({locked}));
  ASSERT_FALSE(encrypted);
  EXPECT_EQ(encrypted.error().message(),
            "Failed to extract archive: Password required to decrypt file");

  // Directory records that share one entry's data (a zip bomb) are refused.
  auto bomb = extract(archive_test::zip_with_directory({file("a", std::string(100000, 'a'))},
                                                       [](std::vector<Bytes>& records) {
                                                         records.push_back(records.front());
                                                         records.back()[46] = 'b';
                                                       }));
  ASSERT_FALSE(bomb);
  EXPECT_EQ(bomb.error().message(),
            "Failed to extract archive: invalid Zip archive: Overlapping entries");

  Bytes broken = archive_test::to_bytes("PK\x03\x04 but no directory at all");
  auto directory = extract(broken);
  ASSERT_FALSE(directory);
  EXPECT_TRUE(directory.error().is<ArchiveError::ExtractionError>());

  // Re-extraction overwrites named files and leaves the others alone.
  fs::remove_all(dest_);
  ASSERT_TRUE(extract(archive_test::build_zip({file("p/a", "old"), file("p/keep", "k")})));
  ASSERT_TRUE(extract(archive_test::build_zip({file("p/a", "new"), file("p/b", "b")})));
  EXPECT_EQ(read("a"), "new");
  EXPECT_EQ(read("keep"), "k");

  // A later entry for the same file wins, whole, also when its stored name differs but
  // leads to the same place once the root is stripped.
  ZipItem big = file("p/dup", std::string(6 << 20, 'B'));
  big.method = 0;
  ASSERT_TRUE(extract(archive_test::build_zip({big, file("p/dup", "small")})));
  EXPECT_EQ(read("dup"), "small");
  // The two writes race, so a few rounds make a mix of both show.
  Bytes renamed = archive_test::build_zip({big, file("p/x/../../dup", "other")});
  for (int round = 0; round < 20; ++round) {
    ASSERT_TRUE(extract(renamed));
    ASSERT_TRUE(read("dup") == "other") << "round " << round;
  }
}

TEST_F(Extract, TarRootsTraversalAndKinds) {
  auto partial =
      extract(archive_test::build_tar_gz({tar_file("pkg/a.txt"), tar_file("../evil.txt")}));
  ASSERT_FALSE(partial);
  EXPECT_EQ(partial.error().message(), "Archive contains path traversal attempt: ../evil.txt");
  EXPECT_TRUE(fs::exists(dest_ / "pkg" / "a.txt"));

  fs::remove_all(dest_);
  ASSERT_TRUE(extract(archive_test::build_tar_gz({tar_file("../evil.txt", "e")})));
  EXPECT_EQ(tree(), (std::vector<std::string>{"evil.txt"}));

  auto backslash =
      extract(archive_test::build_tar_gz({tar_file("pkg/a.txt"), tar_file("pkg/..\\x")}));
  ASSERT_FALSE(backslash);
  EXPECT_EQ(backslash.error().message(), "Archive contains path traversal attempt: ..\\x");

  for (std::string absolute : {"/tmp/abs.txt", "C:\\abs.txt", "\\\\server\\share\\x"}) {
    auto result = extract(archive_test::build_tar_gz({tar_file("a/x"), tar_file(absolute)}));
    ASSERT_FALSE(result) << absolute;
    EXPECT_TRUE(result.error().is<ArchiveError::PathTraversalDetected>()) << absolute;
  }

  fs::remove_all(dest_);
  log_->records.clear();
  ASSERT_TRUE(extract(archive_test::build_tar_gz({
      {.name = "tool.json", .content = "{}"},
      {.name = "tool/", .type = '5'},
      {.name = "tool/bin/", .type = '5'},
      {.name = "tool/a.txt", .content = "A"},
      {.name = "tool/sym", .type = '2', .link = "/etc/passwd"},
      {.name = "tool/hard", .type = '1', .link = "tool/a.txt"},
      {.name = "tool/contig", .content = "c", .type = '7'},
      {.name = "tool/sparse", .content = "s", .type = 'S'},
      {.name = "tool/fifo", .type = '6'},
      {.name = "tool/" + std::string(120, 'L'), .content = "long"},
  })));
  EXPECT_EQ(tree(), (std::vector<std::string>{std::string(120, 'L'), "a.txt", "bin/"}));
  EXPECT_EQ(read(std::string(120, 'L')), "long");
  ASSERT_EQ(log_->records.size(), 5u);
  EXPECT_EQ(
      log_->records[0],
      "DEBUG zel_core::archive_fetcher::extract Skipping non-regular tar entry: sym (Symlink)");
  EXPECT_EQ(log_->records[2], "DEBUG zel_core::archive_fetcher::extract Skipping non-regular tar "
                              "entry: contig (Continuous)");
}

TEST_F(Extract, TarFromGitArchiveAndOldFolderEntries) {
  // git archive puts a global pax header first; it is no entry, so the root is still found.
  Bytes tar;
  archive_test::pax_header(tar, 'g', {"comment=0123456789abcdef0123456789abcdef01234567"});
  archive_test::tar_header(tar, "mytool-1.0/", '5', 0, "", false);
  archive_test::tar_header(tar, "mytool-1.0/a.txt", '0', 1, "", false);
  archive_test::tar_body(tar, "a");
  // A folder written as a regular entry with a trailing slash, as old tars do.
  archive_test::tar_header(tar, "mytool-1.0/d/", '0', 0, "", false);
  tar.resize(tar.size() + 1024);
  ASSERT_TRUE(extract(archive_test::gzip(tar)));
  EXPECT_EQ(tree(), (std::vector<std::string>{"a.txt", "d/"}));
}

TEST_F(Extract, TarNamesWithNulAreSkippedWithAWarning) {
  Bytes tar;
  for (std::string name : {std::string("pkg/a\0one", 9), std::string("pkg/a\0two", 9)}) {
    archive_test::pax_header(tar, 'x', {"path=" + name});
    archive_test::tar_header(tar, "x", '0', 1, "", false);
    archive_test::tar_body(tar, "n");
  }
  archive_test::tar_header(tar, "pkg/b.txt", '0', 1, "", false);
  archive_test::tar_body(tar, "b");
  tar.resize(tar.size() + 1024);
  ASSERT_TRUE(extract(archive_test::gzip(tar)));
  EXPECT_EQ(tree(), (std::vector<std::string>{"b.txt"}));
  EXPECT_EQ(log_->records, (std::vector<std::string>(
                               2, "WARN zel_core::archive_fetcher::extract Skipping file with "
                                  "invalid path in archive")));
}

TEST_F(Extract, TarFailures) {
  auto header = extract(archive_test::build_tar_gz(
      {tar_file("p/a"), {.name = "p/b", .content = "b", .bad_checksum = true}}));
  ASSERT_FALSE(header);
  EXPECT_TRUE(header.error().is<ArchiveError::ExtractionError>());
  EXPECT_FALSE(fs::exists(dest_)); // pass 1 fails before anything is written

  Bytes cut = archive_test::build_tar_gz({tar_file("p/a", std::string(100000, 'z'))});
  cut.resize(cut.size() - 20);
  auto truncated = extract(cut);
  ASSERT_FALSE(truncated);
  EXPECT_TRUE(truncated.error().is<ArchiveError::ExtractionError>());
  EXPECT_FALSE(fs::exists(dest_));

  // A path of very many levels fails cleanly once it is too long for the system.
  std::string deep = "p";
  for (int i = 0; i < 100000; ++i)
    deep += "/a";
  auto too_deep = extract(archive_test::build_tar_gz({tar_file("p/x"), tar_file(deep + "/f")}));
  ASSERT_FALSE(too_deep);
  EXPECT_TRUE(too_deep.error().is<ArchiveError::IoError>());
  fs::remove_all(dest_);

  // Nothing of the private staging folder is left behind, on success or failure.
  ASSERT_TRUE(extract(archive_test::build_tar_gz({tar_file("p/a"), tar_file("p/b")})));
  auto traversal =
      extract(archive_test::build_tar_gz({tar_file("a"), tar_file("../b"), tar_file("c")}));
  ASSERT_FALSE(traversal);
  EXPECT_EQ(tree(), (std::vector<std::string>{"a", "b"}));
}

// An archive in memory extracts as its file does, failures halfway included.
TEST_F(Extract, FromMemoryAsFromFile) {
  ZipItem bad_crc = file("p/b.txt", std::string(300000, 'b'));
  bad_crc.crc = 1;
  Bytes cut = archive_test::build_tar_gz({tar_file("p/a", std::string(100000, 'z'))});
  cut.resize(cut.size() - 20);
  const Bytes archives[] = {
      archive_test::build_tar_gz({tar_file("pkg/a.txt", "A"), tar_file("pkg/d/b.txt", "B")}),
      archive_test::build_zip({file("p/a.txt", std::string(3 << 20, 'a')), bad_crc}),
      archive_test::build_zip({file("tool.json"), file("tool/otls/a.hda", "hda")}),
      cut,
      {0x25, 0x50, 0x44, 0x46},
      archive_test::build_tar_gz({tar_file("a", "1"), tar_file("../b"), tar_file("c")}),
      archive_test::build_zip({file("z/one", "1"), file("z/two", std::string(5 << 20, '2'))}),
  };
  const auto outcome = [&](const std::expected<void, ArchiveError>& result) {
    std::vector<std::string> seen = fs::exists(dest_) ? tree() : std::vector<std::string>{};
    for (auto& name : seen)
      if (!name.ends_with('/'))
        name += " " + std::to_string(fs::file_size(dest_ / name));
    seen.push_back(result ? "ok" : result.error().message());
    fs::remove_all(dest_);
    return seen;
  };
  for (const Bytes& bytes : archives) {
    const auto from_file = outcome(extract(bytes));
    const auto from_memory = outcome(extract_archive_bytes(bytes, dest_));
    EXPECT_EQ(from_memory, from_file);
  }
}

} // namespace
} // namespace zel::core
