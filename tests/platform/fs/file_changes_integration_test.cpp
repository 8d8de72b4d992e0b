// Counting changes of named files: a write, a replacement and a removal each move the count
// once seen, and the folder going away ends the watch.
#include "fakes/test_folder.hpp"
#include "fakes/test_time.hpp"
#include "platform/fs/file_changes.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

namespace platform::fs {
namespace {

namespace stdfs = std::filesystem;

class FileChanges : public testing::Test {
protected:
  void SetUp() override { fill(); }
  // The folder as each case starts from: the database file alone.
  void fill() {
    stdfs::create_directories(folder_);
    std::ofstream(folder_ / "data.db") << "first";
  }

  fakes::TestFolder test_folder_{"file_changes_"};
  const stdfs::path& folder_ = test_folder_.path();

  std::unique_ptr<FileChangeWatch> start() {
    auto watch = FileChangeWatch::start(folder_, {"data.db", "data.db-wal"});
    EXPECT_TRUE(watch) << watch.error().message();
    return watch ? std::move(*watch) : nullptr;
  }
};

TEST_F(FileChanges, EachKindOfChangeOfAWatchedFileMovesTheCount) {
  const std::vector<std::pair<const char*, std::function<void(const stdfs::path&)>>> changes = {
      {"a write", [](const stdfs::path& f) { std::ofstream(f / "data.db", std::ios::app) << "x"; }},
      {"the log's creation", [](const stdfs::path& f) { std::ofstream(f / "data.db-wal") << "x"; }},
      {"a replacement",
       [](const stdfs::path& f) {
         std::ofstream(f / "next") << "second";
         stdfs::rename(f / "next", f / "data.db");
       }},
      {"a removal", [](const stdfs::path& f) { stdfs::remove(f / "data.db"); }},
  };
  auto watch = start();
  ASSERT_TRUE(watch);
  EXPECT_EQ(watch->folder(), folder_);
  for (const auto& [what, change] : changes) {
    const std::uint64_t before = watch->changes();
    change(folder_);
    EXPECT_TRUE(fakes::eventually([&] { return watch->changes() > before; })) << what;
    EXPECT_TRUE(watch->watching()) << what;
  }
}

TEST_F(FileChanges, TheFolderGoingAwayEndsTheWatch) {
  for (const bool moved : {false, true}) {
    fill();
    auto watch = start();
    ASSERT_TRUE(watch);
    const std::uint64_t before = watch->changes();
    if (moved) {
      stdfs::remove_all(folder_.string() + "_moved");
      stdfs::rename(folder_, folder_.string() + "_moved");
    } else {
      stdfs::remove_all(folder_);
    }
    EXPECT_TRUE(fakes::eventually([&] { return !watch->watching(); })) << moved;
    EXPECT_GT(watch->changes(), before) << moved;
    stdfs::remove_all(folder_.string() + "_moved");
  }
}

TEST_F(FileChanges, AFolderThatIsNotThereCannotBeWatched) {
  EXPECT_FALSE(FileChangeWatch::start(folder_ / "absent", {"data.db"}));
}

} // namespace
} // namespace platform::fs
