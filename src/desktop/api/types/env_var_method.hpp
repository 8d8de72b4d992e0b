// How a project's environment variable combines with a value the variable already has.
#pragma once

namespace desktop {

enum class EnvVarMethod {
  Set,     // replace
  Prepend, // the new value goes first
  Append,  // the new value goes last
};

} // namespace desktop
