// A time limit on one measurement of a benchmark: a measurement that hangs (a page that never
// reports) ends the process with a word on what hung, and one that finishes takes its limit with
// it, so that a later measurement in the same process is never ended by an earlier one's.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace bench {

class Watchdog {
public:
  Watchdog(std::chrono::seconds limit, std::string what)
      : thread_([this, limit, what = std::move(what)] {
          std::unique_lock lock(mutex_);
          if (disarmed_.wait_for(lock, limit, [this] { return done_; }))
            return;
          std::fprintf(stderr, "%s did not finish in %lld s\n", what.c_str(),
                       static_cast<long long>(limit.count()));
          std::fflush(stdout);
          std::_Exit(2);
        }) {}

  ~Watchdog() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    disarmed_.notify_one();
    thread_.join();
  }

  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

private:
  std::mutex mutex_;
  std::condition_variable disarmed_;
  bool done_ = false;
  std::thread thread_; // last: it starts once the members it uses exist
};

} // namespace bench
