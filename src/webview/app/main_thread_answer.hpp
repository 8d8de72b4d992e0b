// The answer of a task handed to the main loop, for the thread that waits for it: the task's
// result, the exception it threw, or word that the loop dropped it unrun (the loop has ended).
// A mutex and a condition carry the hand-off, so the waiter learns of a dropped task without
// an exception crossing threads.
#pragma once

#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>

namespace webview::detail {

template <typename Result> class MainThreadAnswer {
public:
  // What a void task leaves: only that it ran.
  struct Ran {};
  using Value = std::conditional_t<std::is_void_v<Result>, Ran, Result>;

  // Runs `task` and keeps what came of it. Called once, by the loop.
  template <typename F> void run(F& task) {
    std::optional<Value> value;
    std::exception_ptr error;
    try {
      if constexpr (std::is_void_v<Result>) {
        task();
        value.emplace();
      } else {
        value.emplace(task());
      }
    } catch (...) {
      error = std::current_exception();
    }
    settle(std::move(value), std::move(error));
  }

  // The task was dropped unrun; nothing once it has run.
  void drop() { settle(std::nullopt, nullptr); }

  // Waits until the task ran or was dropped: its value, or none when it was dropped. What the
  // task threw is thrown here.
  std::optional<Value> wait() {
    std::unique_lock lock(mutex_);
    answered_.wait(lock, [this] { return settled_; });
    if (error_)
      std::rethrow_exception(error_);
    return std::move(value_);
  }

private:
  void settle(std::optional<Value> value, std::exception_ptr error) {
    {
      std::lock_guard lock(mutex_);
      if (settled_)
        return;
      settled_ = true;
      value_ = std::move(value);
      error_ = std::move(error);
    }
    answered_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable answered_;
  bool settled_ = false;
  std::optional<Value> value_;
  std::exception_ptr error_;
};

// The loop's side of a task handed to it: runs it once, and when the last copy goes unrun, says
// the task was dropped.
template <typename F, typename Result> class MainThreadTask {
public:
  MainThreadTask(F task, std::shared_ptr<MainThreadAnswer<Result>> answer)
      : task_(std::move(task)), answer_(std::move(answer)) {}
  MainThreadTask(const MainThreadTask&) = delete;
  MainThreadTask& operator=(const MainThreadTask&) = delete;
  ~MainThreadTask() { answer_->drop(); }

  void run() { answer_->run(task_); }

private:
  F task_;
  std::shared_ptr<MainThreadAnswer<Result>> answer_;
};

} // namespace webview::detail
