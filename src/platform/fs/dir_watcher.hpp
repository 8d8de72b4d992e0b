// Watching a folder for changes, in batches: every path created, written, moved or removed
// below it within a short window comes out once per batch. Recursive watches follow folders
// created later (and report what was already in them). Another thread can stop a wait at once.
#pragma once

#include "platform/unique_fd.hpp"

#include <chrono>
#include <cstddef>
#include <expected>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <vector>

namespace platform::fs {

struct WatchBatch {
  // Paths that changed, each once, in no particular order.
  std::vector<std::filesystem::path> paths;
  // Faults met on the way, as text ("event queue overflowed; folder rescanned").
  std::vector<std::string> errors;
};

struct DirWatchOptions {
  bool recursive = true;
  // Events are gathered for this long after the first one of a batch.
  std::chrono::milliseconds window{250};
  // A batch holding more paths is cut: the overflow is reported and the folder rescanned
  // (every file in it reported once), so nothing is lost and memory stays bounded.
  std::size_t max_batch_paths = 65'536;
};

// A stop signal, made before the watcher it ends so that another thread can hold it from the
// start. Raised once, it stays raised. Any thread; never blocks.
class StopSignal {
public:
  static std::expected<std::shared_ptr<StopSignal>, std::error_code> create();
  void raise() const;
  bool raised() const;
  int fd() const { return fd_.get(); }

private:
  explicit StopSignal(UniqueFd fd) : fd_(std::move(fd)) {}
  UniqueFd fd_;
};

// Why a watch could not be set up: the system's watcher itself could not be made, or the
// folder (or one below it) could not be watched.
struct DirWatchError {
  bool starting = false;
  std::error_code code;
};

class DirWatcher {
public:
  // Watches `root`; a wait ends as soon as `stop` is raised.
  static std::expected<DirWatcher, DirWatchError> watch(const std::filesystem::path& root,
                                                        std::shared_ptr<const StopSignal> stop,
                                                        DirWatchOptions options = {});
  DirWatcher(DirWatcher&&) noexcept;
  DirWatcher& operator=(DirWatcher&&) noexcept;
  ~DirWatcher();

  // The next batch, waiting at most `timeout` for its first event; none on time-out or once
  // stopped (see stopped()).
  std::optional<WatchBatch> next_batch(std::chrono::milliseconds timeout);

  // Whether a wait ended because the stop signal was raised.
  bool stopped() const;

  struct State;

private:
  explicit DirWatcher(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

} // namespace platform::fs
