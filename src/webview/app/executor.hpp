// Where command handlers run, away from the main thread. A small worker pool serves until
// the shared task runtime takes its place behind the same interface.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace webview {

class Executor {
public:
  virtual ~Executor() = default;
  virtual void spawn(std::function<void()> task) = 0;
};

class WorkerPool final : public Executor {
public:
  explicit WorkerPool(std::size_t threads);
  // Finishes the queued tasks, then joins the workers.
  ~WorkerPool() override;

  void spawn(std::function<void()> task) override;

private:
  void work();

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> tasks_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

} // namespace webview
