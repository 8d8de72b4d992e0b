#include "desktop/session/watcher/write_tracking.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

#include "platform/fs/file.hpp"

namespace desktop::session {

namespace fs = std::filesystem;

std::optional<base::crypto::Md5Digest> file_md5(const fs::path& path) {
  auto fd = platform::fs::open_read(path);
  if (!fd)
    return std::nullopt;
  base::crypto::Md5 hash;
  std::array<std::uint8_t, 64 * 1024> buffer;
  for (;;) {
    auto n = platform::fs::read_some(fd->get(), buffer.data(), buffer.size());
    if (!n)
      return std::nullopt; // a folder, or a read that failed
    if (*n == 0)
      break;
    hash.update(buffer.data(), *n);
  }
  return hash.finish();
}

RecentWrites::RecentWrites(Now now) : now_(std::move(now)) {}

void RecentWrites::record_own_write(const fs::path& path) {
  auto digest = file_md5(path);
  if (!digest)
    return;
  const auto at = now_();
  std::lock_guard lock(mutex_);
  records_.insert_or_assign(path.lexically_normal(), Record{*digest, at});
}

void RecentWrites::record_own_writes_recursive(const fs::path& folder) {
  std::error_code error;
  fs::directory_iterator entries(folder, error);
  for (auto it = entries; !error && it != fs::directory_iterator(); it.increment(error)) {
    std::error_code kind_error;
    const auto status = it->symlink_status(kind_error);
    if (kind_error || fs::is_symlink(status))
      continue;
    if (fs::is_directory(status))
      record_own_writes_recursive(it->path());
    else if (fs::is_regular_file(status))
      record_own_write(it->path());
  }
}

bool RecentWrites::being_written(const fs::path& path) const {
  for (const auto& [written, unused] : under_way_) {
    auto mismatch = std::mismatch(written.begin(), written.end(), path.begin(), path.end());
    if (mismatch.first == written.end())
      return true;
  }
  return false;
}

RecentWrites::OwnWrite::OwnWrite(RecentWrites& writes, fs::path path) : writes_(writes) {
  std::lock_guard lock(writes_.mutex_);
  entry_ = writes_.under_way_.emplace(path.lexically_normal(), 0);
}

RecentWrites::OwnWrite::~OwnWrite() {
  {
    std::lock_guard lock(writes_.mutex_);
    writes_.under_way_.erase(entry_);
  }
  writes_.writes_ended_.notify_all();
}

bool RecentWrites::is_recent_own_write(const fs::path& path) {
  {
    // Real time, not `now_`: the wait is for another thread's work.
    std::unique_lock lock(mutex_);
    writes_ended_.wait_for(lock, kOwnWriteWindow,
                           [&] { return !being_written(path.lexically_normal()); });
  }
  auto digest = file_md5(path);
  if (!digest)
    return false;
  const auto now = now_();
  std::lock_guard lock(mutex_);
  std::erase_if(records_,
                [&](const auto& entry) { return now - entry.second.written_at > kOwnWriteWindow; });
  auto it = records_.find(path.lexically_normal());
  return it != records_.end() && it->second.digest == *digest;
}

} // namespace desktop::session
