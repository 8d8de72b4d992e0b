#include "base/runtime/blocking_pool.hpp"

#include "platform/thread_name.hpp"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

namespace base::runtime {

// Shared with the pool's threads, which are detached: a thread that leaves still touches the
// state after the pool object is gone, so the state lives as long as its last user.
struct BlockingPool::State {
  BlockingPoolOptions options;
  mutable std::mutex mutex;
  std::condition_variable work_ready;
  std::condition_variable all_gone;
  std::deque<Job> queue;
  std::size_t threads = 0;
  std::size_t idle = 0;
  std::size_t next_id = 0;
  bool stopping = false;
};

namespace {

void worker(std::shared_ptr<BlockingPool::State> state, std::size_t id) {
  platform::set_current_thread_name(state->options.name_prefix + std::to_string(id));
  if (state->options.on_thread_start)
    state->options.on_thread_start();
  std::unique_lock lock(state->mutex);
  for (;;) {
    if (state->queue.empty()) {
      if (state->stopping)
        break;
      ++state->idle;
      bool woke = state->work_ready.wait_for(lock, state->options.keep_alive, [&] {
        return !state->queue.empty() || state->stopping;
      });
      --state->idle;
      if (!woke)
        break;
      continue;
    }
    Job job = std::move(state->queue.front());
    state->queue.pop_front();
    lock.unlock();
    job();
    job = nullptr; // what it captured goes before the thread counts as free again
    lock.lock();
  }
  --state->threads;
  if (state->threads == 0)
    state->all_gone.notify_all();
}

} // namespace

BlockingPool::BlockingPool(BlockingPoolOptions options) : state_(std::make_shared<State>()) {
  if (options.max_threads == 0)
    options.max_threads = 1;
  state_->options = std::move(options);
}

BlockingPool::~BlockingPool() {
  shutdown();
}

void BlockingPool::post(Job job) {
  std::unique_lock lock(state_->mutex);
  if (state_->stopping) {
    lock.unlock();
    return; // `job` is destroyed here, outside the lock
  }
  state_->queue.push_back(std::move(job));
  // Idle threads not yet claimed by earlier queued jobs take this one.
  if (state_->idle >= state_->queue.size()) {
    state_->work_ready.notify_one();
    return;
  }
  if (state_->threads < state_->options.max_threads) {
    ++state_->threads;
    std::size_t id = state_->next_id++;
    try {
      std::thread(worker, state_, id).detach();
    } catch (const std::system_error&) {
      // Out of threads: the job waits for one that is already running.
      --state_->threads;
    }
  }
}

void BlockingPool::shutdown() {
  std::unique_lock lock(state_->mutex);
  state_->stopping = true;
  state_->work_ready.notify_all();
  state_->all_gone.wait(lock, [&] { return state_->threads == 0; });
}

bool BlockingPool::shutdown_until(std::chrono::steady_clock::time_point deadline) {
  std::unique_lock lock(state_->mutex);
  state_->stopping = true;
  state_->work_ready.notify_all();
  return state_->all_gone.wait_until(lock, deadline, [&] { return state_->threads == 0; });
}

std::size_t BlockingPool::thread_count() const {
  std::lock_guard lock(state_->mutex);
  return state_->threads;
}

} // namespace base::runtime
