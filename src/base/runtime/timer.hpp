// A one-shot timer on the runtime's I/O context whose callback runs as a task, and which can
// be cancelled or re-armed from any thread.
#pragma once

#include "base/runtime/job.hpp"

#include <chrono>
#include <memory>

namespace base::runtime {

class Runtime;

class Timer {
public:
  // The runtime must outlive the timer.
  explicit Timer(Runtime& runtime);
  // Cancels a pending callback.
  ~Timer();
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  // Runs `callback` as a task once `delay` has passed. Arming again replaces (cancels) the
  // pending callback.
  void start(std::chrono::steady_clock::duration delay, Job callback);

  // After this returns, a pending callback will not run. True when one was pending; false
  // when none was, or it has already been handed to the task pool.
  bool cancel();

private:
  struct State;
  std::shared_ptr<State> state_;
};

} // namespace base::runtime
