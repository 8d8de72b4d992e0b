// Timers for the background sync on a clock that only moves when a test moves it: the jobs
// that come due run on the test's thread, in the order they come due.
#pragma once

#include "desktop/teams/sync/pass_timer.hpp"

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace desktop::testing {

class ManualClock {
public:
  teams::sync::PassTimerFactory factory() {
    return [this]() -> std::unique_ptr<teams::sync::PassTimer> {
      std::lock_guard lock(mutex_);
      return std::make_unique<Timer>(*this, next_id_++);
    };
  }

  // Moves the clock on by `by`, running each job as its time comes, re-armed ones included.
  void advance(std::chrono::milliseconds by) {
    std::unique_lock lock(mutex_);
    const auto until = now_ + by;
    for (;;) {
      auto due = pending_.end();
      for (auto it = pending_.begin(); it != pending_.end(); ++it)
        if (it->second.at <= until && (due == pending_.end() || it->second.at < due->second.at))
          due = it;
      if (due == pending_.end())
        break;
      now_ = due->second.at;
      {
        // Dropped before the lock is taken again: it may hold the last share of its timer.
        auto job = std::move(due->second.job);
        pending_.erase(due);
        lock.unlock();
        job();
      }
      lock.lock();
    }
    now_ = until;
  }

  std::size_t pending() const {
    std::lock_guard lock(mutex_);
    return pending_.size();
  }

private:
  struct Entry {
    std::chrono::milliseconds at;
    base::runtime::Job job;
  };

  class Timer final : public teams::sync::PassTimer {
  public:
    Timer(ManualClock& clock, int id) : clock_(clock), id_(id) {}
    ~Timer() override { cancel(); }
    void start(std::chrono::milliseconds delay, base::runtime::Job job) override {
      std::lock_guard lock(clock_.mutex_);
      clock_.pending_.insert_or_assign(id_, Entry{clock_.now_ + delay, std::move(job)});
    }
    bool cancel() override {
      std::lock_guard lock(clock_.mutex_);
      return clock_.pending_.erase(id_) > 0;
    }

  private:
    ManualClock& clock_;
    int id_;
  };

  mutable std::mutex mutex_;
  std::chrono::milliseconds now_{0};
  std::map<int, Entry> pending_;
  int next_id_ = 0;
};

} // namespace desktop::testing
