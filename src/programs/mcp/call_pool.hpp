// The threads tool calls run on: a call takes an idle thread when one waits, and a new thread
// while fewer than the most run, so that calls run side by side and a call on a warm server
// costs no thread start. Past the most, calls wait their turn in order: a client that sends
// thousands at once gets them all answered, one batch after the other, never a thread each.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace programs::mcp {

// Calls that run at once. A client seldom has more than a handful in flight; the rest of a
// flood waits rather than costing a thread and its stack each.
inline constexpr std::size_t kMaxCallThreads = 32;

class CallPool {
public:
  explicit CallPool(std::size_t max_threads = kMaxCallThreads);
  // Waits for the calls given, then ends the threads.
  ~CallPool();
  CallPool(const CallPool&) = delete;
  CallPool& operator=(const CallPool&) = delete;

  // Takes the call, or false when no thread runs and the system refuses a new one: nothing
  // would ever run it. A refused thread while others run only makes the call wait for them.
  bool submit(std::function<void()> call);

  // Runs `job` at once, on an idle thread or a new one, ahead of the calls that wait; false
  // (and nothing run) when every thread is busy and no more may or can be made.
  bool start_now(std::function<void()> job);

  // Whether start_now would find a thread now. Calls given only ever free threads, so for the
  // one thread that gives them it stays true until it gives another.
  bool can_start_now() const;

  // Returns once every call given so far has ended.
  void wait_idle();
  // The same, waiting at most `limit`: whether every call had ended by then.
  bool wait_idle_for(std::chrono::milliseconds limit);

  // The threads made so far.
  std::size_t threads() const;

private:
  void work();

  const std::size_t max_threads_;
  mutable std::mutex lock_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::deque<std::function<void()>> calls_; // guarded by lock_
  std::size_t idle_ = 0;                    // threads waiting for a call; guarded by lock_
  std::size_t unfinished_ = 0;              // calls given and not yet ended; guarded by lock_
  bool stopping_ = false;                   // guarded by lock_
  std::vector<std::thread> threads_;        // guarded by lock_
};

} // namespace programs::mcp
