// Runs a real program to its end for a test's set-up, its standard streams on the null
// device.
#pragma once

#include "platform/process/process.hpp"

namespace fakes {

// True when the program started and ended with exit code 0.
inline bool run_to_end(platform::SpawnOptions options) {
  options.in = platform::Stdio::null();
  options.out = platform::Stdio::null();
  options.err = platform::Stdio::null();
  auto child = platform::spawn(options);
  if (!child)
    return false;
  auto status = child->wait();
  return status && status->success();
}

} // namespace fakes
