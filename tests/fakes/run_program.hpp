// Runs a real program to its end for a test: for its set-up with its standard streams on the
// null device, or for what it wrote.
#pragma once

#include "platform/process/captured_output.hpp"
#include "platform/process/process.hpp"

#include <string>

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

// What the program wrote to its standard output and error, run to its end.
inline std::string program_output(platform::SpawnOptions options) {
  options.out = platform::Stdio::pipe();
  options.err = platform::Stdio::pipe();
  auto child = platform::spawn(options);
  if (!child)
    return "(not started)";
  auto output = platform::wait_with_output(*child);
  return output ? output->out + output->err : "(no output)";
}

} // namespace fakes
