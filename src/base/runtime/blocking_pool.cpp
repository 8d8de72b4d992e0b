#include "base/runtime/blocking_pool.hpp"

#include "platform/thread_name.hpp"

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace base::runtime {

// Shared with the pool's threads: a thread abandoned by a bounded shutdown still touches the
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
  // The threads by number. A thread that leaves moves its own handle to `left`, where the next
  // post or the shutdown joins it: a thread's end goes on after its last line here (the
  // destructors of its thread-local data, a library's per-thread state among them), and a
  // shutdown that returns before then races the process's end with that clean-up.
  std::map<std::size_t, std::thread> running;
  std::vector<std::thread> left;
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
  // Abandoned by a bounded shutdown, the handle was let go: nobody joins this thread.
  if (auto handle = state->running.extract(id); handle && handle.mapped().joinable())
    state->left.push_back(std::move(handle.mapped()));
  --state->threads;
  if (state->threads == 0)
    state->all_gone.notify_all();
}

// Waits for threads that have left the pool to end. Never called by one of them.
void join_all(std::vector<std::thread> threads) {
  for (auto& thread : threads)
    thread.join();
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
  // Threads that left while idle are joined here, outside the lock, so that they do not pile
  // up in a pool that runs for days.
  std::vector<std::thread> left = std::exchange(state_->left, {});
  // Idle threads not yet claimed by earlier queued jobs take this one.
  if (state_->idle >= state_->queue.size()) {
    state_->work_ready.notify_one();
  } else if (state_->threads < state_->options.max_threads) {
    ++state_->threads;
    std::size_t id = state_->next_id++;
    try {
      // Started under the lock, which the thread takes before it can leave: its handle is in
      // place before the thread looks for it.
      state_->running.emplace(id, std::thread(worker, state_, id));
    } catch (const std::system_error&) {
      // Out of threads: the job waits for one that is already running.
      --state_->threads;
    }
  }
  lock.unlock();
  join_all(std::move(left));
}

void BlockingPool::shutdown() {
  std::unique_lock lock(state_->mutex);
  state_->stopping = true;
  state_->work_ready.notify_all();
  state_->all_gone.wait(lock, [&] { return state_->threads == 0; });
  std::vector<std::thread> left = std::exchange(state_->left, {});
  lock.unlock();
  join_all(std::move(left));
}

bool BlockingPool::shutdown_until(std::chrono::steady_clock::time_point deadline) {
  std::unique_lock lock(state_->mutex);
  state_->stopping = true;
  state_->work_ready.notify_all();
  const bool all_left =
      state_->all_gone.wait_until(lock, deadline, [&] { return state_->threads == 0; });
  if (!all_left) {
    // Left behind: each ends on its own, after the caller may have ended the process.
    for (auto& [id, thread] : state_->running)
      thread.detach();
  }
  std::vector<std::thread> left = std::exchange(state_->left, {});
  lock.unlock();
  join_all(std::move(left));
  return all_left;
}

std::size_t BlockingPool::thread_count() const {
  std::lock_guard lock(state_->mutex);
  return state_->threads;
}

} // namespace base::runtime
