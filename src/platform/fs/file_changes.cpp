// Linux: one inotify watch on the folder, read by the watch's thread; an eventfd ends its wait.
#include "platform/fs/file_changes.hpp"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "platform/thread_name.hpp"

namespace platform::fs {
namespace {

// The folder going away ends the watch (IN_IGNORED follows its removal, not its move).
constexpr std::uint32_t kFolderGone = IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_IGNORED;
// Not IN_CLOSE_WRITE: a file opened for writing and closed unwritten changed nothing, and every
// connection of a database opens its file so.
constexpr std::uint32_t kFileNotices =
    IN_CREATE | IN_MODIFY | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE;

std::error_code last_notice_error() {
  return {errno, std::system_category()};
}

} // namespace

std::expected<std::unique_ptr<FileChangeWatch>, std::error_code>
FileChangeWatch::start(const std::filesystem::path& folder, std::vector<std::string> names) {
  UniqueFd notices(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
  if (!notices)
    return std::unexpected(last_notice_error());
  if (::inotify_add_watch(notices.get(), folder.c_str(),
                          kFileNotices | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR |
                              IN_EXCL_UNLINK) < 0)
    return std::unexpected(last_notice_error());
  auto stop = StopSignal::create();
  if (!stop)
    return std::unexpected(stop.error());
  std::unique_ptr<FileChangeWatch> watch(
      new FileChangeWatch(folder, std::move(names), std::move(notices), std::move(*stop)));
  try {
    watch->thread_ = std::thread([raw = watch.get()] { raw->run(); });
  } catch (const std::system_error& error) {
    return std::unexpected(error.code());
  }
  return watch;
}

FileChangeWatch::FileChangeWatch(std::filesystem::path folder, std::vector<std::string> names,
                                 UniqueFd notices, std::shared_ptr<StopSignal> stop)
    : folder_(std::move(folder)), names_(std::move(names)), notices_(std::move(notices)),
      stop_(std::move(stop)) {}

FileChangeWatch::~FileChangeWatch() {
  stop_->raise();
  if (thread_.joinable())
    thread_.join();
}

void FileChangeWatch::run() {
  set_current_thread_name("bf-file-watch");
  for (;;) {
    pollfd fds[2] = {{notices_.get(), POLLIN, 0}, {stop_->fd(), POLLIN, 0}};
    const int ready = ::poll(fds, 2, -1);
    if (ready < 0 && errno == EINTR)
      continue;
    if (ready < 0 || fds[1].revents != 0)
      break;
    if (!take_notices())
      break;
  }
  // Whatever ends the wait, the count can no longer be trusted to move.
  watching_.store(false, std::memory_order_release);
  changes_.fetch_add(1, std::memory_order_acq_rel);
}

bool FileChangeWatch::take_notices() {
  alignas(inotify_event) std::array<char, 16 * 1024> buffer;
  bool changed = false;
  bool gone = false;
  for (;;) {
    const ssize_t n = ::read(notices_.get(), buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      break;
    for (ssize_t at = 0; at < n;) {
      const auto* notice = reinterpret_cast<const inotify_event*>(buffer.data() + at);
      at += static_cast<ssize_t>(sizeof(inotify_event) + notice->len);
      if (notice->mask & kFolderGone) {
        gone = true;
      } else if (notice->mask & IN_Q_OVERFLOW) {
        changed = true;
      } else if (notice->len > 0 && !changed) {
        const std::string_view name(notice->name);
        changed = std::ranges::find(names_, name) != names_.end();
      }
    }
  }
  // One step for all the notices read together: a reader only asks whether the count moved.
  if (changed && !gone)
    changes_.fetch_add(1, std::memory_order_acq_rel);
  return !gone;
}

} // namespace platform::fs
