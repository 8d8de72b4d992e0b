// Why the application could not be built or started.
#pragma once

#include "base/error/error_family.hpp"

#include <string>

namespace webview {

struct NoHost {
  std::string message() const { return "no host to run the application on"; }
};

struct PluginAddedTwice {
  std::string plugin;
  std::string message() const { return "plugin " + plugin + " added twice"; }
};

using BuildError = base::ErrorFamily<NoHost, PluginAddedTwice>;

// A plugin's initialisation or the application's setup hook failed: its own error, kept as
// its display text, ends start-up.
struct StartupError {
  std::string text;
  std::string message() const { return text; }

  template <typename E> static StartupError from(const E& error) { return {error.message()}; }
};

} // namespace webview
