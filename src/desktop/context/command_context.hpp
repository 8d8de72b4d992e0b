// What every command handler receives besides its arguments, and the success of a command
// that has nothing to return.
#pragma once

namespace webview {
class AppHandle;
}

namespace desktop {

// The application, for its managed state; none where no application runs (tests, tools).
struct CommandContext {
  const webview::AppHandle* app = nullptr;
};

// Written as JSON null.
struct Unit {};

} // namespace desktop
