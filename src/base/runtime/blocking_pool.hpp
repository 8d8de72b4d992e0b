// A pool for work that blocks its thread (files, archives, hashing, child processes): threads
// are started on demand up to a limit and leave after being idle for a while.
#pragma once

#include "base/runtime/job.hpp"

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace base::runtime {

struct BlockingPoolOptions {
  // Threads are named "{name_prefix}{n}".
  std::string name_prefix = "bf-blocking-";
  std::size_t max_threads = 512;
  // An idle thread leaves after this long without work.
  std::chrono::milliseconds keep_alive{10'000};
  // Runs first on every new thread.
  std::function<void()> on_thread_start = {};
};

class BlockingPool {
public:
  explicit BlockingPool(BlockingPoolOptions options = {});
  // Shuts down (see shutdown).
  ~BlockingPool();
  BlockingPool(const BlockingPool&) = delete;
  BlockingPool& operator=(const BlockingPool&) = delete;

  // Queues the job. Once every thread is busy and the limit is reached, jobs wait in order.
  // After shutdown has begun the job is dropped without running.
  void post(Job job);

  // Stops taking jobs, then waits until the queued and running ones have finished and every
  // thread has left. Safe to call more than once; must not be called from a pool thread.
  void shutdown();
  // The same, waiting until `deadline` at most: true when every thread has left by then. Jobs
  // still running go on in their threads, which keep what they share with the pool alive.
  bool shutdown_until(std::chrono::steady_clock::time_point deadline);

  // Threads alive now (busy or idle).
  std::size_t thread_count() const;

  // Shared with the pool's threads; opaque.
  struct State;

private:
  std::shared_ptr<State> state_;
};

} // namespace base::runtime
