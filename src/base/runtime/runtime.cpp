#include "base/runtime/runtime.hpp"

#include "base/runtime/blocking_pool.hpp"
#include "platform/thread_name.hpp"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>

#include <algorithm>
#include <atomic>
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
      });
    }
  }

  // Lets the threads leave once the queued handlers have run.
  void drain() {
    guard_.reset();
    join();
  }

  // Abandons pending operations and leaves as soon as the running handlers return.
  void stop() {
    guard_.reset();
    context_.stop();
    join();
  }

  asio::io_context& context() { return context_; }

private:
  void join() {
    for (auto& thread : threads_)
      if (thread.joinable())
        thread.join();
    threads_.clear();
  }

  asio::io_context context_;
  std::optional<WorkGuard> guard_;
  std::vector<std::thread> threads_;
};

} // namespace

struct Runtime::Impl {
  std::atomic<bool> accepting{true};
  std::mutex shutdown_mutex;
  bool shut_down = false;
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

} // namespace base::runtime
