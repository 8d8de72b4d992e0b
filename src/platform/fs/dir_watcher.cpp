// Linux: inotify, one watch per folder (folders created later are added and scanned), an
// eventfd to stop a wait.
#include "platform/fs/dir_watcher.hpp"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>

namespace platform::fs {
namespace {

namespace stdfs = std::filesystem;

constexpr std::uint32_t kMask = IN_CREATE | IN_CLOSE_WRITE | IN_MODIFY | IN_MOVED_TO |
                                IN_MOVED_FROM | IN_DELETE | IN_ONLYDIR | IN_EXCL_UNLINK;

std::error_code last_watch_error() {
  return {errno, std::system_category()};
}

using Clock = std::chrono::steady_clock;

} // namespace

struct DirWatcher::State {
  stdfs::path root;
  DirWatchOptions options;
  UniqueFd inotify;
  std::shared_ptr<const StopSignal> stop;
  std::map<int, stdfs::path> folders; // watch descriptor -> folder
  std::set<stdfs::path> pending;      // paths of the batch being gathered
  std::vector<std::string> errors;
  bool stopped = false;

  std::expected<void, std::error_code> add_watch(const stdfs::path& folder) {
    const int wd = ::inotify_add_watch(inotify.get(), folder.c_str(), kMask);
    if (wd < 0)
      return std::unexpected(last_watch_error());
    folders[wd] = folder;
    return {};
  }

  // Adds the files below `folder` to the batch, watching its folders when recursive: what was
  // created there before its watch stood would otherwise be missed.
  void scan(const stdfs::path& folder) {
    std::error_code error;
    stdfs::directory_iterator entries(folder, error);
    for (auto it = entries; !error && it != stdfs::directory_iterator(); it.increment(error)) {
      std::error_code kind_error;
      const auto status = it->symlink_status(kind_error);
      if (kind_error)
        continue;
      if (stdfs::is_directory(status)) {
        if (!options.recursive)
          continue;
        if (auto added = add_watch(it->path()); !added)
          errors.push_back("cannot watch " + it->path().string() + ": " + added.error().message());
        scan(it->path());
      } else {
        pending.insert(it->path());
      }
    }
  }

  void overflowed() {
    errors.emplace_back("event queue overflowed; folder rescanned");
    pending.clear();
    scan(root);
  }

  void take(const inotify_event& event) {
    if (event.mask & IN_Q_OVERFLOW) {
      overflowed();
      return;
    }
    auto it = folders.find(event.wd);
    if (it == folders.end())
      return;
    if (event.mask & IN_IGNORED) {
      folders.erase(it);
      return;
    }
    const stdfs::path path = event.len > 0 ? it->second / event.name : it->second;
    if ((event.mask & IN_ISDIR) && (event.mask & (IN_CREATE | IN_MOVED_TO)) && options.recursive) {
      if (auto added = add_watch(path); !added)
        errors.push_back("cannot watch " + path.string() + ": " + added.error().message());
      scan(path);
    }
    pending.insert(path);
    if (pending.size() > options.max_batch_paths)
      overflowed();
  }

  // Reads what the queue holds; false when nothing was there.
  bool drain() {
    alignas(inotify_event) std::array<char, 64 * 1024> buffer;
    bool any = false;
    for (;;) {
      const ssize_t n = ::read(inotify.get(), buffer.data(), buffer.size());
      if (n <= 0)
        return any;
      any = true;
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + at);
        take(*event);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
  }

  // Waits for the queue or a stop; -1 for a stop, 0 on time-out, 1 when events are there.
  int wait(Clock::time_point until) {
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
      const int timeout =
          left.count() <= 0 ? 0 : static_cast<int>(std::min<long long>(left.count(), INT_MAX));
      pollfd fds[2] = {{inotify.get(), POLLIN, 0}, {stop->fd(), POLLIN, 0}};
      const int ready = ::poll(fds, 2, timeout);
      if (ready < 0 && errno == EINTR)
        continue;
      if (ready < 0)
        return 0;
      if (fds[1].revents != 0) {
        stopped = true;
        return -1;
      }
      return ready > 0 ? 1 : 0;
    }
  }
};

std::expected<std::shared_ptr<StopSignal>, std::error_code> StopSignal::create() {
  UniqueFd fd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
  if (!fd)
    return std::unexpected(last_watch_error());
  return std::shared_ptr<StopSignal>(new StopSignal(std::move(fd)));
}

void StopSignal::raise() const {
  const std::uint64_t one = 1;
  (void)!::write(fd_.get(), &one, sizeof one);
}

bool StopSignal::raised() const {
  pollfd entry{fd_.get(), POLLIN, 0};
  return ::poll(&entry, 1, 0) > 0 && (entry.revents & POLLIN) != 0;
}

std::expected<DirWatcher, DirWatchError> DirWatcher::watch(const stdfs::path& root,
                                                           std::shared_ptr<const StopSignal> stop,
                                                           DirWatchOptions options) {
  auto state = std::make_unique<State>();
  state->root = root;
  state->options = options;
  state->stop = std::move(stop);
  state->inotify.reset(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
  if (!state->inotify)
    return std::unexpected(DirWatchError{true, last_watch_error()});
  if (auto added = state->add_watch(root); !added)
    return std::unexpected(DirWatchError{false, added.error()});
  if (options.recursive) {
    // Folders only: files already there are not changes.
    std::error_code error;
    stdfs::recursive_directory_iterator entries(root, error);
    for (auto it = entries; !error && it != stdfs::recursive_directory_iterator();
         it.increment(error)) {
      std::error_code kind_error;
      if (stdfs::is_directory(it->symlink_status(kind_error)) && !kind_error) {
        if (auto added = state->add_watch(it->path()); !added)
          return std::unexpected(DirWatchError{false, added.error()});
      }
    }
  }
  return DirWatcher(std::move(state));
}

DirWatcher::DirWatcher(std::unique_ptr<State> state) : state_(std::move(state)) {}
DirWatcher::DirWatcher(DirWatcher&&) noexcept = default;
DirWatcher& DirWatcher::operator=(DirWatcher&&) noexcept = default;
DirWatcher::~DirWatcher() = default;

std::optional<WatchBatch> DirWatcher::next_batch(std::chrono::milliseconds timeout) {
  State& state = *state_;
  if (state.stopped)
    return std::nullopt;
  const int first = state.wait(Clock::now() + timeout);
  if (first <= 0)
    return std::nullopt;
  state.drain();
  if (state.pending.empty() && state.errors.empty())
    return WatchBatch{};
  // Gather the rest of the window.
  const auto until = Clock::now() + state.options.window;
  while (Clock::now() < until) {
    const int ready = state.wait(until);
    if (ready < 0)
      return std::nullopt;
    if (ready > 0)
      state.drain();
  }
  WatchBatch batch;
  batch.paths.assign(state.pending.begin(), state.pending.end());
  batch.errors = std::move(state.errors);
  state.pending.clear();
  state.errors.clear();
  return batch;
}

bool DirWatcher::stopped() const {
  return state_->stopped;
}

} // namespace platform::fs
