// What every command handler receives besides its arguments.
#pragma once

#include "desktop/records/unit.hpp"

namespace webview {
class AppHandle;
}

namespace desktop::context {

// The application, for its managed state; none where no application runs (tests, tools).
struct CommandContext {
  const webview::AppHandle* app = nullptr;
};

} // namespace desktop::context
