// What the background sync waits with between its passes: the runtime's timers in the program,
// a clock moved by hand in tests.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "base/runtime/job.hpp"

namespace base::runtime {
class Runtime;
}

namespace desktop::teams::sync {

class PassTimer {
public:
  virtual ~PassTimer() = default;
  // Runs `job` once `delay` has passed; arming again replaces a pending job.
  virtual void start(std::chrono::milliseconds delay, base::runtime::Job job) = 0;
  // True when a pending job was dropped and will not run; false when none was pending or it has
  // already been handed on to run.
  virtual bool cancel() = 0;
};

using PassTimerFactory = std::function<std::unique_ptr<PassTimer>()>;

// Timers on the runtime's I/O context whose jobs run as tasks. The runtime must outlive them.
PassTimerFactory runtime_pass_timers(base::runtime::Runtime& runtime);

} // namespace desktop::teams::sync
