// An error and the errors below it as one text, for messages that must carry the whole chain
// ("Failed to sync: network error: connection refused").
#pragma once

#include <string>

namespace desktop::records {

// The error's display text, then each cause's (nearest first), each after ": ". An error type
// without causes gives its display text alone.
template <class E> std::string format_error_chain(const E& error) {
  std::string text = error.message();
  if constexpr (requires { error.causes(); }) {
    for (const auto& cause : error.causes()) {
      text += ": ";
      text += cause;
    }
  }
  return text;
}

} // namespace desktop::records
