#include "desktop/api/sleeper.hpp"

#include "base/time/rfc3339.hpp"

#include <thread>

namespace desktop::api {
namespace {

class SystemSleeper final : public Sleeper {
public:
  void sleep_for(std::chrono::milliseconds delay) override {
    if (delay.count() > 0)
      std::this_thread::sleep_for(delay);
  }
};

} // namespace

std::shared_ptr<Sleeper> system_sleeper() {
  static const auto sleeper = std::make_shared<SystemSleeper>();
  return sleeper;
}

std::int64_t unix_seconds_now() {
  return std::chrono::floor<std::chrono::seconds>(base::time::clock().now())
      .time_since_epoch()
      .count();
}

} // namespace desktop::api
