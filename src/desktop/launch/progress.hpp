// The coarse steps a launch reports to the front-end while it runs, keyed by project id.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "desktop/records/launch_types.hpp"

namespace webview {
class AppHandle;
}

namespace desktop::launch {

// "launch-progress-event" to every window; none where no application runs. A failed send is
// only logged: a launch never waits for, nor fails because of, its progress display.
void emit_launch_progress(const webview::AppHandle* app, std::string_view project_id,
                          LaunchPhase phase, std::string_view message);

// "Installing {} package{}...", the plural "s" left out for exactly one package.
std::string installing_packages_message(std::uint64_t count);

} // namespace desktop::launch
