// Heartbeats change only a timestamp, and every running session sends them: rewriting the
// whole snapshot after each would cost more the more sessions there are. Changes handed here
// are written once, shortly after the first of them, together with every change that came
// meanwhile; closing writes what is still pending, so nothing is lost at exit.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "desktop/session/registry.hpp"

namespace base::runtime {
class Runtime;
}

namespace desktop::session {

inline constexpr std::chrono::milliseconds kSnapshotDelay{1000};

class SnapshotCoalescer {
public:
  // The runtime must outlive the coalescer. `after_delayed_write` runs after each write the
  // delay made, so that what changed then (a heartbeat's time) is announced once, not per change.
  SnapshotCoalescer(base::runtime::Runtime& runtime, SessionRegistry registry,
                    std::chrono::milliseconds delay = kSnapshotDelay,
                    std::function<void()> after_delayed_write = {});
  // Writes what is pending.
  ~SnapshotCoalescer();
  SnapshotCoalescer(const SnapshotCoalescer&) = delete;
  SnapshotCoalescer& operator=(const SnapshotCoalescer&) = delete;

  // The registry changed: the snapshot is written once the delay has passed (at once when
  // closed).
  void write_soon();
  // Writes the snapshot now; what was pending goes with it.
  void write_now();
  // Writes what is pending now; from then on every change is written at once.
  void close();

  struct State;

private:
  std::shared_ptr<State> state_;
};

} // namespace desktop::session
