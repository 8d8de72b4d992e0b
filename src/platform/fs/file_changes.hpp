// Counting changes of a few named files of one folder as they happen. A thread of its own waits
// on the system's change notices, so that asking whether anything changed since a moment costs
// one atomic read rather than a look at the files. Writes, creation, removal and renames of the
// named files count, and so does a lost notice (the system's queue overflowed). When the folder
// itself is removed or moved away, the count moves on once more and watching() turns false for
// good: the path may name another folder from then on, which nothing watches.
#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/fs/dir_watcher.hpp"
#include "platform/unique_fd.hpp"

namespace platform::fs {

class FileChangeWatch {
public:
  // Watches the files called `names` in `folder`. Fails with the system's code when no watch
  // can be set (no such folder, the system's limit on watches reached) or no thread started.
  static std::expected<std::unique_ptr<FileChangeWatch>, std::error_code>
  start(const std::filesystem::path& folder, std::vector<std::string> names);

  FileChangeWatch(const FileChangeWatch&) = delete;
  FileChangeWatch& operator=(const FileChangeWatch&) = delete;
  // Stops the thread and waits for it.
  ~FileChangeWatch();

  const std::filesystem::path& folder() const { return folder_; }
  // How many changes were seen so far. Any thread.
  std::uint64_t changes() const { return changes_.load(std::memory_order_acquire); }
  // False once the folder went away.
  bool watching() const { return watching_.load(std::memory_order_acquire); }

private:
  FileChangeWatch(std::filesystem::path folder, std::vector<std::string> names, UniqueFd notices,
                  std::shared_ptr<StopSignal> stop);
  void run();
  // Reads the notices waiting; false once the folder went away.
  bool take_notices();

  std::filesystem::path folder_;
  std::vector<std::string> names_;
  UniqueFd notices_;
  std::shared_ptr<StopSignal> stop_;
  std::atomic<std::uint64_t> changes_{0};
  std::atomic<bool> watching_{true};
  std::thread thread_;
};

} // namespace platform::fs
