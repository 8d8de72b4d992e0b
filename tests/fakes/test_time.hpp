// How long a test waits. Every limit a test sets on its own wait (for a condition, a file, a
// line, an answer, a process's end) goes through `scaled`, so that a slow or loaded machine
// needs one setting instead of edits: BF_TEST_TIME_SCALE=3 gives every such wait three times its
// time. A test of a time-out the program must honour keeps the program's own time and scales
// only the margin it allows around it. Helpers here that take a limit scale it themselves.
#pragma once

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>

namespace fakes {

inline constexpr const char* kTimeScaleVariable = "BF_TEST_TIME_SCALE";

// The factor from the environment, 1 when it is unset or empty. Read without the locale (the
// toolkit's start sets it, and a German one would read "1.5" as 1). A value that is not a
// positive number ends the test program with a message rather than leaving the waits as they
// were without a word.
inline double time_scale() {
  static const double scale = [] {
    const char* text = std::getenv(kTimeScaleVariable);
    if (text == nullptr || *text == '\0')
      return 1.0;
    double value = 0;
    const char* end = text + std::strlen(text);
    const auto [stop, error] = std::from_chars(text, end, value);
    if (error != std::errc() || stop != end || !std::isfinite(value) || value <= 0) {
      std::fprintf(stderr, "%s must be a positive number, not \"%s\"\n", kTimeScaleVariable, text);
      std::exit(2);
    }
    return value;
  }();
  return scale;
}

// `wait` stretched by the factor, rounded up to whole milliseconds.
template <typename Rep, typename Period>
std::chrono::milliseconds scaled(std::chrono::duration<Rep, Period> wait) {
  const double ms = std::chrono::duration<double, std::milli>(wait).count() * time_scale();
  return std::chrono::milliseconds(static_cast<std::int64_t>(std::ceil(ms)));
}

// Whether `condition` holds within `limit` (scaled), looked at every `poll`. It is looked at
// once more at the end, so that a wait the machine overslept does not fail what just came true.
inline bool eventually(const std::function<bool()>& condition,
                       std::chrono::milliseconds limit = std::chrono::seconds(10),
                       std::chrono::milliseconds poll = std::chrono::milliseconds(10)) {
  const auto until = std::chrono::steady_clock::now() + scaled(limit);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > until)
      return condition();
    std::this_thread::sleep_for(poll);
  }
  return true;
}

} // namespace fakes
