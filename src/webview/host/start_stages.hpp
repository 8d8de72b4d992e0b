// Where a start's time goes on the way to the main window's first frame: each stage once, in the
// log at debug level, as milliseconds on a monotonic clock since the start.
#pragma once

#include <string_view>

namespace webview {

// Sets the clock's zero and the log target the stages go to (the program's own, so that its
// levels pass them); the first call counts.
void start_stage_clock(std::string_view target = "webview::start");

// Logs `stage` of `label` (a window, or the host) with its time, the first time that pair is noted.
void note_start_stage(std::string_view label, std::string_view stage);

} // namespace webview
