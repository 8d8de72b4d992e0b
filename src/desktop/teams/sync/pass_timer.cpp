#include "desktop/teams/sync/pass_timer.hpp"

#include "base/runtime/timer.hpp"

namespace desktop::teams::sync {
namespace {

class RuntimePassTimer final : public PassTimer {
public:
  explicit RuntimePassTimer(base::runtime::Runtime& runtime) : timer_(runtime) {}
  void start(std::chrono::milliseconds delay, base::runtime::Job job) override {
    timer_.start(delay, std::move(job));
  }
  bool cancel() override { return timer_.cancel(); }

private:
  base::runtime::Timer timer_;
};

} // namespace

PassTimerFactory runtime_pass_timers(base::runtime::Runtime& runtime) {
  return [&runtime]() -> std::unique_ptr<PassTimer> {
    return std::make_unique<RuntimePassTimer>(runtime);
  };
}

} // namespace desktop::teams::sync
