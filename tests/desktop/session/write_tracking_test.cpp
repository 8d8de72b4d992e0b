// The watchers' own writes, remembered with their content for five seconds.
#include "desktop/session/watcher/write_tracking.hpp"
#include "desktop/session/watcher_handles.hpp"
#include "fakes/temp_home.hpp"
#include "fakes/test_time.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <thread>

namespace desktop::session {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

void write_file(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

TEST(RecentWrites, KnowsItsOwnContentForFiveSecondsExactly) {
  fakes::TempHome home;
  auto now = std::chrono::steady_clock::time_point{};
  RecentWrites tracker([&] { return now; });
  const fs::path file = home.path() / "a.txt";
  write_file(file, "ours");
  tracker.record_own_write(file);
  EXPECT_TRUE(tracker.is_recent_own_write(file));
  EXPECT_TRUE(tracker.is_recent_own_write(home.path() / "." / "a.txt")) << "compared as paths";

  write_file(file, "theirs");
  EXPECT_FALSE(tracker.is_recent_own_write(file)) << "someone else's content";
  write_file(file, "ours");
  now += 5s;
  EXPECT_TRUE(tracker.is_recent_own_write(file)) << "at exactly five seconds";
  now += 1ns;
  EXPECT_FALSE(tracker.is_recent_own_write(file));
  now -= 1s;
  EXPECT_FALSE(tracker.is_recent_own_write(file)) << "the record was dropped";

  tracker.record_own_write(home.path() / "gone.txt");
  EXPECT_FALSE(tracker.is_recent_own_write(home.path() / "gone.txt"));
  fs::remove(file);
  EXPECT_FALSE(tracker.is_recent_own_write(file));
}

TEST(RecentWrites, RecordsAFolderWithoutFollowingLinks) {
  fakes::TempHome home;
  RecentWrites tracker;
  write_file(home.path() / "tree/a", "1");
  write_file(home.path() / "tree/sub/b", "2");
  write_file(home.path() / "outside/c", "3");
  fs::create_directory_symlink(home.path() / "outside", home.path() / "tree/link");
  tracker.record_own_writes_recursive(home.path() / "tree");
  EXPECT_TRUE(tracker.is_recent_own_write(home.path() / "tree/a"));
  EXPECT_TRUE(tracker.is_recent_own_write(home.path() / "tree/sub/b"));
  EXPECT_FALSE(tracker.is_recent_own_write(home.path() / "tree/link/c"));
}

// The other side can look at a file while a watcher is still writing it: the look waits for the
// write to be recorded, for a file and for everything below a folder being written.
TEST(RecentWrites, ALookDuringAnOwnWriteWaitsForItsRecord) {
  fakes::TempHome home;
  RecentWrites tracker;
  for (const fs::path& written : {home.path() / "a.hda", home.path() / "tree"}) {
    const fs::path file = written == home.path() / "tree" ? written / "sub/b" : written;
    SCOPED_TRACE(file.string());
    std::promise<void> file_written;
    std::thread writer([&] {
      RecentWrites::OwnWrite writing(tracker, written);
      write_file(file, "packed");
      file_written.set_value();
      // The packer is still ending when the other side's look comes.
      std::this_thread::sleep_for(200ms);
      tracker.record_own_write(file);
    });
    file_written.get_future().wait();
    EXPECT_TRUE(tracker.is_recent_own_write(file));
    writer.join();
  }
  // Nothing under way: someone else's file is told at once.
  write_file(home.path() / "theirs.hda", "theirs");
  const auto before = std::chrono::steady_clock::now();
  EXPECT_FALSE(tracker.is_recent_own_write(home.path() / "theirs.hda"));
  EXPECT_LT(std::chrono::steady_clock::now() - before, fakes::scaled(1s));
}

TEST(WatcherHandles, AReplacedHandleIsStoppedAndARemovedOneJoined) {
  WatcherHandles handles;
  std::atomic<int> stopped_first{0}, stopped_second{0};
  const auto make = [](std::atomic<int>& stops) {
    auto flag = std::make_shared<std::atomic<bool>>(false);
    WatcherHandle handle;
    handle.add(
        [flag, &stops] {
          ++stops;
          *flag = true;
        },
        std::thread([flag] {
          while (!*flag)
            std::this_thread::sleep_for(1ms);
        }));
    return handle;
  };
  handles.register_watcher_handle("s", make(stopped_first));
  handles.register_watcher_handle("s", make(stopped_second));
  EXPECT_EQ(stopped_first.load(), 1) << "the replaced handle's threads were told to stop";
  EXPECT_EQ(stopped_second.load(), 0);
  handles.remove_watcher_handle("s");
  EXPECT_EQ(stopped_second.load(), 1);
  EXPECT_FALSE(handles.has("s"));
  handles.remove_watcher_handle("none"); // nothing to do
}

} // namespace
} // namespace desktop::session
