// Where application command handlers run, away from the main thread: the task pool of the
// shared runtime.
#pragma once

#include "base/runtime/job.hpp"

#include <memory>

namespace base::runtime {
class Runtime;
}

namespace webview {

class Executor {
public:
  virtual ~Executor() = default;
  virtual void spawn(base::runtime::Job task) = 0;
};

// Posts to the runtime's task pool; the runtime outlives the application.
class RuntimeExecutor final : public Executor {
public:
  explicit RuntimeExecutor(std::shared_ptr<base::runtime::Runtime> runtime);
  void spawn(base::runtime::Job task) override;

private:
  std::shared_ptr<base::runtime::Runtime> runtime_;
};

} // namespace webview
