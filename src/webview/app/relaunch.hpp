// Starting the running program again, for a restart: same executable, same arguments.
#pragma once

namespace webview {

// Replaces the process with a fresh start of the program; returns only when that fails.
void relaunch_self();

} // namespace webview
