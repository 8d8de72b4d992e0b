// A started child that is ended and waited for with the object, on every way out of a test, a
// failed assertion's early return included: a child left running keeps the test's output open,
// and so holds the test's report until it ends by itself.
#pragma once

#include "platform/process/process.hpp"

#include <optional>
#include <utility>

namespace fakes {

class ScopedChild {
public:
  explicit ScopedChild(platform::Child child) : child_(std::move(child)) {}
  ScopedChild(const ScopedChild&) = delete;
  ScopedChild& operator=(const ScopedChild&) = delete;
  ~ScopedChild() { end(); }

  int pid() const { return child_ ? child_->pid() : 0; }
  // Ends the child now; nothing is left for the object's end.
  void end() {
    if (!child_)
      return;
    (void)child_->kill();
    (void)child_->wait();
    child_.reset();
  }

private:
  std::optional<platform::Child> child_;
};

} // namespace fakes
