// How a project's environment variable combines with a value the variable already has.
#pragma once

#include "base/codec/descriptor.hpp"

namespace desktop {

enum class EnvVarMethod {
  Set,     // replace
  Prepend, // the new value goes first
  Append,  // the new value goes last
};

// Strict: "set", "prepend" or "append", as a string or a one-key map with a null value.
const base::codec::EnumDesc& describe(base::codec::Tag<EnvVarMethod>);

} // namespace desktop
