// The generated application context is built on a thread of its own with an 8 MiB stack,
// while the main thread waits for it.
#pragma once

#include <functional>

#include "webview/app/config.hpp"

namespace desktop::shell {

inline constexpr std::size_t kContextStackBytes = 8 * 1024 * 1024;

// What the program writes to standard error, after the panic hook, when building the context
// panics; the process then ends with exit code 101.
inline constexpr std::string_view kContextPanicLine =
    "the generated application context panicked during creation";

// Runs `build` on the context thread and returns what it made. Panics with "unable to create
// thread with 8MiB stack" when the thread cannot be started.
webview::Context create_context_on_own_thread(const std::function<webview::Context()>& build);

} // namespace desktop::shell
