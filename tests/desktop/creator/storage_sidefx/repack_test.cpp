// Reading the package JSON out of an archive and rebuilding the archive for SideFX hosting: the
// entries in their order, names, modes and times.
#include "desktop/creator/storage_sidefx/package_json.hpp"
#include "desktop/creator/storage_sidefx/repack.hpp"

#include "fakes/test_folder.hpp"
#include "fakes/zip_entries.hpp"
#include "sidefx_archive.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace desktop::creator::storage_sidefx {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;
using sidefx_test::write_zip;

class RepackTest : public ::testing::Test {
protected:
  fs::path input() const { return folder.path() / "in.zip"; }
  fs::path output() const { return folder.path() / "out.zip"; }
  fakes::TestFolder folder{"bf-sidefx-repack-"};
};

TEST_F(RepackTest, MovesTheFilesUnderThePackageFolderAfterItsJson) {
  write_zip(input(), {{"rig-tools.json", "old"},
                      {"README.md", "# Rig"},
                      {"rig-tools/otls/a.hda", "hda"},
                      {"python/", ""},
                      {"python/tool.py", "print(1)"},
                      {"rig-tools/README.md", "second readme"},
                      {"rig-tools/python/tool.py", "duplicate"},
                      {"win\\dir\\", ""}});
  const auto modified = sys_days{2025y / 1 / 31} + 23h + 59min + 58s;
  ASSERT_TRUE(repack_for_sidefx(input(), "rig-tools", "{\n  \"new\": true\n}", output(), modified));

  const auto entries = fakes::zip_entries(output());
  struct Expected {
    std::string name;
    std::string bytes;
    std::uint32_t mode;
    std::uint16_t method;
  };
  const std::vector<Expected> expected{
      {"rig-tools.json", "{\n  \"new\": true\n}", 0100644, 8},
      {"rig-tools/", "", 040755, 0},
      {"rig-tools/README.md", "# Rig", 0100644, 8},
      {"rig-tools/otls/a.hda", "hda", 0100644, 8},
      {"rig-tools/python/", "", 040755, 0},
      {"rig-tools/python/tool.py", "print(1)", 0100644, 8},
      {"rig-tools/win\\dir\\", "", 040755, 0},
  };
  ASSERT_EQ(entries.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(entries[i].name, expected[i].name);
    EXPECT_EQ(entries[i].bytes, expected[i].bytes);
    EXPECT_EQ(entries[i].mode, expected[i].mode);
    EXPECT_EQ(entries[i].method, expected[i].method);
    EXPECT_EQ(entries[i].date, (45 << 9) | (1 << 5) | 31);
    EXPECT_EQ(entries[i].time, (23 << 11) | (59 << 5) | 29);
  }

  // The same archive and time give the same bytes.
  const std::string first = fakes::read_file(output());
  ASSERT_TRUE(repack_for_sidefx(input(), "rig-tools", "{\n  \"new\": true\n}", output(), modified));
  EXPECT_EQ(fakes::read_file(output()), first);
}

TEST_F(RepackTest, RefusesWhatIsNotAnArchive) {
  std::ofstream(input()) << "not a zip";
  auto repacked = repack_for_sidefx(input(), "x", "{}", output(), sys_seconds{});
  ASSERT_FALSE(repacked);
  EXPECT_EQ(repacked.error().code, ErrorCode::PackageError);
  EXPECT_TRUE(repacked.error().message.starts_with("Failed to open archive for repack: "))
      << repacked.error().message;
}

TEST_F(RepackTest, ReadsThePackageJsonAndTheReadme) {
  write_zip(input(), {{"rig-tools/README.md", "inner"}, {"rig-tools.json", R"({"a":1})"}});
  auto read = read_archive_package_json(input(), "rig-tools");
  ASSERT_TRUE(read) << read.error().message;
  EXPECT_EQ(read->package_json, nlohmann::json({{"a", 1}}));
  EXPECT_EQ(read->readme, "inner");

  write_zip(input(),
            {{"README.md", "top"}, {"rig-tools/README.md", "inner"}, {"rig-tools.json", "{}"}});
  EXPECT_EQ(read_archive_package_json(input(), "rig-tools")->readme, "top");
  write_zip(input(), {{"README.md", "\xff\xfe"}, {"rig-tools.json", "{}"}});
  EXPECT_EQ(read_archive_package_json(input(), "rig-tools")->readme, "")
      << "a README that is not text counts as none";

  struct Case {
    sidefx_test::Entries entries;
    std::string message;
  };
  const std::vector<Case> cases{
      {{{"rig-tools/rig-tools.json", "{}"}},
       "Archive missing rig-tools.json. Re-pack the package with ZEL ≥ 0.7 so the "
       "Houdini-native package.json is embedded."},
      {{{"rig-tools.json", "{\"a\":}"}},
       "Failed to parse rig-tools.json: expected value at line 1 column 6"},
      {{{"rig-tools.json", "\xc3\x28"}},
       "Failed to read rig-tools.json: stream did not contain valid UTF-8"},
  };
  for (const Case& c : cases) {
    write_zip(input(), c.entries);
    auto failed = read_archive_package_json(input(), "rig-tools");
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().code, ErrorCode::PackageError);
    EXPECT_EQ(failed.error().message, c.message);
  }
  std::ofstream(input()) << "plain text";
  EXPECT_EQ(read_archive_package_json(input(), "rig-tools").error().code, ErrorCode::PackageError);
  EXPECT_EQ(read_archive_package_json(folder.path() / "gone.zip", "rig-tools").error().code,
            ErrorCode::FilesystemError);
}

} // namespace
} // namespace desktop::creator::storage_sidefx
