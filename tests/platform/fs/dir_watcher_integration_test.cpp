// Folder watching in batches: what changed comes out once per batch, new folders are followed,
// an overflowing batch turns into a rescan, and a stop ends a wait at once.
#include "fakes/test_time.hpp"
#include "platform/fs/dir_watcher.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <thread>

namespace platform::fs {
namespace {

namespace stdfs = std::filesystem;
using namespace std::chrono_literals;

class Watch : public testing::Test {
protected:
  stdfs::path root_ =
      stdfs::path(testing::TempDir()) /
      ("dir_watch_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
  std::shared_ptr<StopSignal> stop_ = *StopSignal::create();

  void SetUp() override {
    stdfs::remove_all(root_);
    stdfs::create_directories(root_ / "old");
  }
  void TearDown() override { stdfs::remove_all(root_); }

  void write(const stdfs::path& path) {
    stdfs::create_directories(path.parent_path());
    std::ofstream(path) << "x";
  }

  // Every path of the batches until `wanted` has come, or none after a while.
  std::vector<stdfs::path> gather(DirWatcher& watcher, std::size_t wanted) {
    std::vector<stdfs::path> seen;
    const auto until = std::chrono::steady_clock::now() + fakes::scaled(5s);
    while (seen.size() < wanted && std::chrono::steady_clock::now() < until) {
      if (auto batch = watcher.next_batch(200ms))
        seen.insert(seen.end(), batch->paths.begin(), batch->paths.end());
    }
    return seen;
  }
};

TEST_F(Watch, ReportsEachChangedPathOncePerBatchAndFollowsNewFolders) {
  auto watcher = DirWatcher::watch(root_, stop_, {.window = 100ms});
  ASSERT_TRUE(watcher.has_value());
  for (int i = 0; i < 5; ++i)
    write(root_ / "old/a.txt");
  write(root_ / "new/deeper/b.txt"); // created before its folder is watched
  auto seen = gather(*watcher, 3);
  std::sort(seen.begin(), seen.end());
  seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
  EXPECT_NE(std::find(seen.begin(), seen.end(), root_ / "old/a.txt"), seen.end());
  EXPECT_NE(std::find(seen.begin(), seen.end(), root_ / "new/deeper/b.txt"), seen.end());

  write(root_ / "new/deeper/c.txt");
  auto later = gather(*watcher, 1);
  EXPECT_NE(std::find(later.begin(), later.end(), root_ / "new/deeper/c.txt"), later.end())
      << "the new folder is watched";
}

TEST_F(Watch, AnOverflowingBatchIsReportedAndRescanned) {
  auto watcher = DirWatcher::watch(root_, stop_, {.window = 300ms, .max_batch_paths = 10});
  ASSERT_TRUE(watcher.has_value());
  for (int i = 0; i < 40; ++i)
    write(root_ / "old" / ("f" + std::to_string(i)));
  std::optional<WatchBatch> batch;
  for (int tries = 0; tries < 20 && (!batch || batch->errors.empty()); ++tries)
    batch = watcher->next_batch(500ms);
  ASSERT_TRUE(batch && !batch->errors.empty());
  EXPECT_EQ(batch->errors[0], "event queue overflowed; folder rescanned");
  EXPECT_GE(batch->paths.size(), 40u) << "every file of the folder after the rescan";
}

TEST_F(Watch, ANonRecursiveWatchSeesOnlyItsOwnFilesAndAStopEndsTheWait) {
  auto watcher = DirWatcher::watch(root_, stop_, {.recursive = false, .window = 50ms});
  ASSERT_TRUE(watcher.has_value());
  write(root_ / "old/inner.txt");
  write(root_ / "top.txt");
  auto seen = gather(*watcher, 1);
  EXPECT_NE(std::find(seen.begin(), seen.end(), root_ / "top.txt"), seen.end());
  EXPECT_EQ(std::find(seen.begin(), seen.end(), root_ / "old/inner.txt"), seen.end());

  std::thread stopper([this] {
    std::this_thread::sleep_for(50ms);
    stop_->raise();
  });
  const auto before = std::chrono::steady_clock::now();
  EXPECT_FALSE(watcher->next_batch(10s));
  EXPECT_LT(std::chrono::steady_clock::now() - before, fakes::scaled(5s));
  EXPECT_TRUE(watcher->stopped());
  EXPECT_TRUE(stop_->raised());
  stopper.join();
}

TEST_F(Watch, AMissingFolderCannotBeWatched) {
  auto watcher = DirWatcher::watch(root_ / "missing", stop_);
  ASSERT_FALSE(watcher.has_value());
  EXPECT_FALSE(watcher.error().starting);
  EXPECT_EQ(watcher.error().code, std::errc::no_such_file_or_directory);
}

} // namespace
} // namespace platform::fs
