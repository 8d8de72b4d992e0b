#include "programs/mcp/call_pool.hpp"

namespace programs::mcp {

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

void CallPool::submit(std::function<void()> call) {
  std::scoped_lock guard(lock_);
  calls_.push_back(std::move(call));
  ++unfinished_;
  if (idle_ >= calls_.size())
    wake_.notify_one();
  else
    threads_.emplace_back([this] { work(); });
}

void CallPool::wait_idle() {
  std::unique_lock guard(lock_);
  done_.wait(guard, [this] { return unfinished_ == 0; });
}

bool CallPool::wait_idle_for(std::chrono::milliseconds limit) {
  std::unique_lock guard(lock_);
  return done_.wait_for(guard, limit, [this] { return unfinished_ == 0; });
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
