// What a window manager does when the user presses a window's close button: the
// WM_DELETE_WINDOW message of the ICCCM, sent to the top-level window with the given title.
#pragma once

#include <string>

namespace program_ui {

// Sends the close request to the first top-level window of the display in DISPLAY whose title
// is `title`; false when no such window exists or the display cannot be opened.
bool close_from_frame(const std::string& title);

} // namespace program_ui
