// A connection to the private X server for the UI tests' own looks at its windows.
#pragma once

#include <X11/Xlib.h>

#include <memory>

namespace program_ui {

using XDisplay = std::unique_ptr<Display, int (*)(Display*)>;

// Opens the display with Xlib's error handler replaced, for the whole test process: a window
// the tree lists can be gone by the time it is asked about (a name, attributes, pixels), and
// Xlib's default handler would end the test for that. A failed request reads as its call's
// failure value instead.
XDisplay open_x_display();

} // namespace program_ui
