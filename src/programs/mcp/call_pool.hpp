// The threads tool calls run on: a call takes an idle thread when one waits, and a new thread
// otherwise, so that any number run at once while a call on a warm server costs no thread start.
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

class CallPool {
public:
  CallPool() = default;
  // Waits for the calls given, then ends the threads.
  ~CallPool();
  CallPool(const CallPool&) = delete;
  CallPool& operator=(const CallPool&) = delete;

  void submit(std::function<void()> call);

  // Returns once every call given so far has ended.
  void wait_idle();
  // The same, waiting at most `limit`: whether every call had ended by then.
  bool wait_idle_for(std::chrono::milliseconds limit);

private:
  void work();

  std::mutex lock_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::deque<std::function<void()>> calls_; // guarded by lock_
  std::size_t idle_ = 0;                    // threads waiting for a call; guarded by lock_
  std::size_t unfinished_ = 0;              // calls given and not yet ended; guarded by lock_
  bool stopping_ = false;                   // guarded by lock_
  std::vector<std::thread> threads_;        // guarded by lock_
};

} // namespace programs::mcp
