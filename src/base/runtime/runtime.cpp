#include "base/runtime/runtime.hpp"

#include "base/runtime/blocking_pool.hpp"
#include "base/runtime/kept_until_exit.hpp"
#include "platform/thread_name.hpp"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace base::runtime {

namespace asio = boost::asio;

namespace {

thread_local Runtime* current_runtime = nullptr;

using WorkGuard = asio::executor_work_guard<asio::io_context::executor_type>;

// An io_context run by named threads until its work guard is released.
class ContextThreads {
public:
  void start(Runtime* owner, std::size_t count, const std::string& name_prefix) {
    guard_.emplace(context_.get_executor());
    for (std::size_t i = 0; i < count; ++i) {
      std::string name = count == 1 ? name_prefix : name_prefix + "-" + std::to_string(i);
      threads_.emplace_back([this, owner, name] {
        platform::set_current_thread_name(name);
        current_runtime = owner;
        context_.run();
        std::lock_guard lock(mutex_);
        ++left_;
        all_left_.notify_all();
      });
    }
  }

  // Abandons pending operations and leaves as soon as the running handlers return.
  void stop() {
    guard_.reset();
    context_.stop();
    join();
  }

  // Lets the threads leave once the queued handlers have run.
  void drain() {
    guard_.reset();
    join();
  }

  // The same, waiting until `deadline` at most: true when every thread has left. Threads still
  // running a handler by then are let go on their own; what they use must then outlive them.
  bool drain_until(std::chrono::steady_clock::time_point deadline) {
    guard_.reset();
    return leave_until(deadline);
  }

  bool stop_until(std::chrono::steady_clock::time_point deadline) {
    guard_.reset();
    context_.stop();
    return leave_until(deadline);
  }

  asio::io_context& context() { return context_; }

private:
  bool leave_until(std::chrono::steady_clock::time_point deadline) {
    bool all_left;
    {
      std::unique_lock lock(mutex_);
      all_left = all_left_.wait_until(lock, deadline, [&] { return left_ == threads_.size(); });
    }
    if (all_left) {
      join();
      return true;
    }
    for (auto& thread : threads_)
      thread.detach();
    threads_.clear();
    return false;
  }

  void join() {
    for (auto& thread : threads_)
      if (thread.joinable())
        thread.join();
    threads_.clear();
  }

  asio::io_context context_;
  std::optional<WorkGuard> guard_;
  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable all_left_;
  std::size_t left_ = 0;
};

} // namespace

struct Runtime::Impl {
  std::atomic<bool> accepting{true};
  std::mutex shutdown_mutex;
  bool shut_down = false;
  // Work outlived a bounded shutdown: its threads still use this state.
  bool abandoned = false;
  ContextThreads tasks;
  ContextThreads io;
  std::size_t io_threads = 1;
  std::optional<BlockingPool> blocking;
};

Runtime::Runtime(RuntimeOptions options) : impl_(std::make_unique<Impl>()) {
  std::size_t task_threads = options.task_threads;
  if (task_threads == 0)
    task_threads = std::max<std::size_t>(2, std::thread::hardware_concurrency());
  impl_->blocking.emplace(BlockingPoolOptions{
      .name_prefix = "bf-blocking-",
      .max_threads = options.max_blocking_threads,
      .keep_alive = options.blocking_keep_alive,
      .on_thread_start = [this] { current_runtime = this; },
  });
  impl_->io_threads = std::max<std::size_t>(1, options.io_threads);
  impl_->io.start(this, impl_->io_threads, "bf-io");
  impl_->tasks.start(this, task_threads, "bf-task");
}

Runtime::~Runtime() {
  shutdown();
  // Threads left running by a bounded shutdown still use the state: it stays for them, until
  // the process ends.
  if (impl_->abandoned)
    kept_until_exit(impl_.release());
}

Runtime* Runtime::current() {
  return current_runtime;
}

void Runtime::post(Job job) {
  if (!impl_->accepting.load(std::memory_order_acquire))
    return;
  asio::post(impl_->tasks.context(), std::move(job));
}

void Runtime::post_blocking(Job job) {
  if (!impl_->accepting.load(std::memory_order_acquire))
    return;
  impl_->blocking->post(std::move(job));
}

asio::io_context& Runtime::io_context() {
  return impl_->io.context();
}

std::size_t Runtime::io_threads() const {
  return impl_->io_threads;
}

void Runtime::shutdown() {
  std::lock_guard lock(impl_->shutdown_mutex);
  if (impl_->shut_down)
    return;
  impl_->shut_down = true;
  impl_->accepting.store(false, std::memory_order_release);
  impl_->io.stop();
  impl_->tasks.drain();
  impl_->blocking->shutdown();
}

bool Runtime::shutdown_within(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  std::lock_guard lock(impl_->shutdown_mutex);
  if (impl_->shut_down)
    return !impl_->abandoned;
  impl_->shut_down = true;
  impl_->accepting.store(false, std::memory_order_release);
  const bool io_done = impl_->io.stop_until(deadline);
  const bool tasks_done = impl_->tasks.drain_until(deadline);
  const bool blocking_done = impl_->blocking->shutdown_until(deadline);
  impl_->abandoned = !io_done || !tasks_done || !blocking_done;
  return !impl_->abandoned;
}

} // namespace base::runtime
