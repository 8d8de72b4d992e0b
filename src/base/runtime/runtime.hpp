// The asynchronous runtime: a task pool where commands and background work run, a blocking
// pool for work that holds its thread, and an I/O context for sockets and timers.
#pragma once

#include "base/runtime/job.hpp"

#include <chrono>
#include <cstddef>
#include <future>
#include <memory>
#include <type_traits>

namespace boost::asio {
class io_context;
}

namespace base::runtime {

struct RuntimeOptions {
  // Threads of the task pool; 0 takes one per processor (at least two).
  std::size_t task_threads = 0;
  // Threads running the I/O context.
  std::size_t io_threads = 1;
  std::size_t max_blocking_threads = 512;
  std::chrono::milliseconds blocking_keep_alive{10'000};
};

class Runtime {
public:
  explicit Runtime(RuntimeOptions options = {});
  // Shuts down (see shutdown).
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // The runtime whose thread (task, blocking or I/O) calls this; nullptr on any other thread.
  static Runtime* current();

  // Queues a task. Tasks should not hold their thread for long; blocking work goes to
  // post_blocking. After shutdown has begun, the job is dropped without running.
  void post(Job job);
  void post_blocking(Job job);

  // The same, with the result (or a broken promise, when the job was dropped) in a future.
  template <typename F> auto spawn(F&& f) -> std::future<std::invoke_result_t<F&>> {
    return post_with_future(std::forward<F>(f), false);
  }
  template <typename F> auto spawn_blocking(F&& f) -> std::future<std::invoke_result_t<F&>> {
    return post_with_future(std::forward<F>(f), true);
  }

  // Sockets and timers live here. Their handlers run on the I/O threads and must be short;
  // anything more is posted as a task.
  boost::asio::io_context& io_context();
  // How many threads run the I/O context: with one, its handlers never run concurrently.
  std::size_t io_threads() const;

  // Stops taking work, stops the I/O context (pending socket and timer operations are
  // abandoned), then waits for queued and running tasks and blocking jobs to finish. Safe to
  // call more than once; must not be called from one of the runtime's threads.
  void shutdown();
  // The same, waiting `limit` at most for the tasks and blocking jobs: true when all have
  // finished by then. Work still running after that is abandoned, not stopped: its threads go
  // on, and the runtime's state stays for them (even past the runtime's destruction), so the
  // caller can end the process without waiting for them.
  bool shutdown_within(std::chrono::milliseconds limit);

private:
  template <typename F> auto post_with_future(F&& f, bool blocking) {
    using R = std::invoke_result_t<F&>;
    std::packaged_task<R()> task(std::forward<F>(f));
    auto future = task.get_future();
    Job job = [task = std::move(task)]() mutable { task(); };
    if (blocking)
      post_blocking(std::move(job));
    else
      post(std::move(job));
    return future;
  }

  struct Impl;
  std::unique_ptr<Impl> impl_;
};

} // namespace base::runtime
