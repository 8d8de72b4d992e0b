// A sleeper for the cloud client that never waits: it records each wait asked of it, so that
// retry timing is checked without spending the time.
#pragma once

#include "desktop/api/sleeper.hpp"

#include <chrono>
#include <mutex>
#include <vector>

namespace fakes {

class RecordingSleeper final : public desktop::api::Sleeper {
public:
  void sleep_for(std::chrono::milliseconds delay) override {
    std::lock_guard lock(mutex_);
    waits_.push_back(delay);
  }

  std::vector<std::chrono::milliseconds> waits() const {
    std::lock_guard lock(mutex_);
    return waits_;
  }

private:
  mutable std::mutex mutex_;
  std::vector<std::chrono::milliseconds> waits_;
};

} // namespace fakes
