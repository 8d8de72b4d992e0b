#include "programs/mcp/call_pool.hpp"

#include <system_error>

namespace programs::mcp {

CallPool::CallPool(std::size_t max_threads) : max_threads_(max_threads == 0 ? 1 : max_threads) {}

CallPool::~CallPool() {
  wait_idle();
  std::vector<std::thread> threads;
  {
    std::scoped_lock guard(lock_);
    stopping_ = true;
    threads.swap(threads_);
  }
  wake_.notify_all();
  for (std::thread& thread : threads)
    thread.join();
}

bool CallPool::submit(std::function<void()> call) {
  std::scoped_lock guard(lock_);
  calls_.push_back(std::move(call));
  ++unfinished_;
  if (idle_ >= calls_.size()) {
    wake_.notify_one();
    return true;
  }
  if (threads_.size() >= max_threads_)
    return true; // its turn comes when a running call ends
  try {
    threads_.emplace_back([this] { work(); });
  } catch (const std::system_error&) {
    // Out of threads (a process limit, no memory for a stack): the threads there are take it
    // in turn; with none, nothing would.
    if (threads_.empty()) {
      calls_.pop_back();
      --unfinished_;
      return false;
    }
  }
  return true;
}

bool CallPool::start_now(std::function<void()> job) {
  std::scoped_lock guard(lock_);
  const bool idle_free = idle_ > calls_.size();
  if (!idle_free && threads_.size() >= max_threads_)
    return false;
  calls_.push_front(std::move(job));
  ++unfinished_;
  if (idle_free) {
    wake_.notify_one();
    return true;
  }
  try {
    threads_.emplace_back([this] { work(); });
  } catch (const std::system_error&) {
    calls_.pop_front();
    --unfinished_;
    return false;
  }
  return true;
}

bool CallPool::can_start_now() const {
  std::scoped_lock guard(lock_);
  return idle_ > calls_.size() || threads_.size() < max_threads_;
}

void CallPool::wait_idle() {
  std::unique_lock guard(lock_);
  done_.wait(guard, [this] { return unfinished_ == 0; });
}

bool CallPool::wait_idle_for(std::chrono::milliseconds limit) {
  std::unique_lock guard(lock_);
  return done_.wait_for(guard, limit, [this] { return unfinished_ == 0; });
}

std::size_t CallPool::threads() const {
  std::scoped_lock guard(lock_);
  return threads_.size();
}

void CallPool::work() {
  std::unique_lock guard(lock_);
  for (;;) {
    ++idle_;
    wake_.wait(guard, [this] { return stopping_ || !calls_.empty(); });
    --idle_;
    if (calls_.empty())
      return;
    std::function<void()> call = std::move(calls_.front());
    calls_.pop_front();
    guard.unlock();
    call();
    call = nullptr;
    guard.lock();
    if (--unfinished_ == 0)
      done_.notify_all();
  }
}

} // namespace programs::mcp
