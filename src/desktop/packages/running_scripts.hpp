// The running package and project scripts (`RunningScripts`, managed state): each run's
// process under a run id, so that a cancel finds it and a waiter reports its end.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/process/process.hpp"

namespace desktop::packages {

class RunningScripts {
public:
  using Process = std::shared_ptr<platform::Child>;

  // "{prefix}{milliseconds since the epoch}.{sequence}": unique for every registration of
  // this run, even two in the same millisecond, and `prefix` stays a prefix for cancels.
  std::string next_run_id(std::string_view prefix);

  // Replaces a run registered under the same id.
  void insert(const std::string& run_id, Process process);
  // The run's process while it is registered.
  Process find(const std::string& run_id);
  // Removes the run when it is still registered with this process; false when a cancel took
  // it first.
  bool remove(const std::string& run_id, const Process& process);

  // Under one hold of the lock: removes every run whose id begins with `prefix`, ends each
  // one's process group and waits for it. Failures go to `on_failure` (run id, error text).
  // The number of runs that matched.
  std::size_t cancel(std::string_view prefix,
                     const std::function<void(const std::string&, const std::string&)>& on_failure);

private:
  std::mutex mutex_;
  std::map<std::string, Process> runs_;
  std::uint64_t sequence_ = 0;
};

// Waits, off the lock, for a registered run to end: its exit code when it exited on its own
// and is still registered, none when a cancel removed it, it could not be waited for, or it
// was ended by a signal. The run is no longer registered afterwards.
std::optional<std::int32_t> wait_for_run(RunningScripts& scripts, const std::string& run_id);

} // namespace desktop::packages
