#include "webview/app/executor.hpp"

#include "base/runtime/runtime.hpp"

namespace webview {

RuntimeExecutor::RuntimeExecutor(std::shared_ptr<base::runtime::Runtime> runtime)
    : runtime_(std::move(runtime)) {}

void RuntimeExecutor::spawn(base::runtime::Job task) {
  runtime_->post(std::move(task));
}

} // namespace webview
