#include "desktop/session/snapshot_coalescer.hpp"

#include <mutex>

#include "base/runtime/timer.hpp"
#include "desktop/session/persist.hpp"

namespace desktop::session {

// `pending` is cleared before the snapshot is taken, and a change is made before it is handed
// here: a change that finds a write pending is therefore in that write's snapshot.
struct SnapshotCoalescer::State {
  State(base::runtime::Runtime& runtime, SessionRegistry registry, std::chrono::milliseconds delay,
        std::function<void()> after_delayed_write)
      : registry(std::move(registry)), delay(delay),
        after_delayed_write(std::move(after_delayed_write)), timer(runtime) {}

  // True when a write was pending; it is no longer.
  bool take_pending() {
    std::lock_guard lock(mutex);
    const bool was = pending;
    pending = false;
    timer.cancel();
    return was;
  }

  SessionRegistry registry;
  std::chrono::milliseconds delay;
  std::function<void()> after_delayed_write;
  std::mutex mutex;
  bool pending = false;
  bool closed = false;
  base::runtime::Timer timer;
};

SnapshotCoalescer::SnapshotCoalescer(base::runtime::Runtime& runtime, SessionRegistry registry,
                                     std::chrono::milliseconds delay,
                                     std::function<void()> after_delayed_write)
    : state_(std::make_shared<State>(runtime, std::move(registry), delay,
                                     std::move(after_delayed_write))) {}

SnapshotCoalescer::~SnapshotCoalescer() {
  close();
}

void SnapshotCoalescer::write_soon() {
  {
    std::lock_guard lock(state_->mutex);
    if (!state_->closed) {
      if (state_->pending)
        return;
      state_->pending = true;
      state_->timer.start(state_->delay, [weak = std::weak_ptr<State>(state_)] {
        if (auto state = weak.lock(); state && state->take_pending()) {
          persist_sessions_snapshot(state->registry);
          if (state->after_delayed_write)
            state->after_delayed_write();
        }
      });
      return;
    }
  }
  persist_sessions_snapshot(state_->registry);
}

void SnapshotCoalescer::write_now() {
  state_->take_pending();
  persist_sessions_snapshot(state_->registry);
}

void SnapshotCoalescer::close() {
  {
    std::lock_guard lock(state_->mutex);
    state_->closed = true;
  }
  if (state_->take_pending())
    persist_sessions_snapshot(state_->registry);
}

} // namespace desktop::session
