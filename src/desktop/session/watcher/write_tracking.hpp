// What the watchers of one package wrote themselves in the last few seconds, with the content
// they wrote, so that the change events of those writes are not mirrored back the other way.
#pragma once

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>

#include "base/crypto/sha256.hpp"

namespace desktop::session {

// How long a recorded write counts as the watchers' own.
inline constexpr std::chrono::seconds kOwnWriteWindow{5};

// The MD5 digest of the file's whole content; none when it cannot be read.
std::optional<base::crypto::Md5Digest> file_md5(const std::filesystem::path& path);

// Shared by the forward and the reverse thread of one package.
class RecentWrites {
public:
  using Now = std::function<std::chrono::steady_clock::time_point()>;
  // `now` is the monotonic clock; tests give their own.
  explicit RecentWrites(Now now = [] { return std::chrono::steady_clock::now(); });

  // The file was just written by a watcher: remembers its content (nothing when unreadable).
  void record_own_write(const std::filesystem::path& path);
  // The same for every regular file below `folder`; links are neither recorded nor followed.
  void record_own_writes_recursive(const std::filesystem::path& folder);
  // Whether the file holds exactly what a watcher wrote there within the window. Records
  // older than the window are dropped here. While a watcher is still writing the file (see
  // `OwnWrite`), this waits for that write to be recorded, up to the window.
  bool is_recent_own_write(const std::filesystem::path& path);

  // A write by a watcher under way at a file, or at a folder and everything below it: the other
  // side can see its change events before the write is recorded (a packer or unpacker that is
  // slow to exit, a busy machine). Record the write before this ends.
  class [[nodiscard]] OwnWrite {
  public:
    OwnWrite(RecentWrites& writes, std::filesystem::path path);
    ~OwnWrite();
    OwnWrite(const OwnWrite&) = delete;
    OwnWrite& operator=(const OwnWrite&) = delete;

  private:
    RecentWrites& writes_;
    std::multimap<std::filesystem::path, int>::iterator entry_;
  };

private:
  struct Record {
    base::crypto::Md5Digest digest;
    std::chrono::steady_clock::time_point written_at;
  };
  bool being_written(const std::filesystem::path& path) const;

  Now now_;
  std::mutex mutex_;
  std::condition_variable writes_ended_;
  std::map<std::filesystem::path, Record> records_;
  std::multimap<std::filesystem::path, int> under_way_;
};

} // namespace desktop::session
