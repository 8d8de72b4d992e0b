// The client's exit statuses: one for each way a run can end that a script may want to tell
// apart.
#pragma once

namespace programs::cli {

enum class ExitStatus : int {
  Done = 0,
  // The command ran and failed, or the program answered with an error of its own.
  CommandFailed = 1,
  // The words on the command line were wrong.
  Usage = 2,
  // Nothing answers on the remote API's address.
  NotRunning = 3,
  // No token was found, or the program refused the one given.
  TokenRefused = 4,
};

inline int code(ExitStatus status) {
  return static_cast<int>(status);
}

} // namespace programs::cli
