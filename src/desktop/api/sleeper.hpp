// The waits between attempts of a cloud call. Tests hand the client a sleeper of their own, so
// that retry timing is checked without spending the time.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

namespace desktop::api {

class Sleeper {
public:
  virtual ~Sleeper() = default;
  // Holds the calling thread for the delay.
  virtual void sleep_for(std::chrono::milliseconds delay) = 0;
};

// Sleeps for real.
std::shared_ptr<Sleeper> system_sleeper();

// Whole seconds since the Unix epoch now (base::time's clock), the fraction dropped.
std::int64_t unix_seconds_now();

} // namespace desktop::api
