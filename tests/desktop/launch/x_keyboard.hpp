// Typing into a window of the private X server as a person would, through the XTest extension:
// for the system's own dialogs (the file chooser), which no page script can reach.
#pragma once

#include <set>
#include <string>

namespace program_ui {

// The viewable top-level windows now.
std::set<unsigned long> top_level_windows();

// Waits for a viewable top-level window that is not in `before`, focuses it and types into it:
// Ctrl+L (the location entry of a file chooser), then `text` and Return. False when no such
// window appeared in time.
bool type_location_into_new_window(const std::set<unsigned long>& before, const std::string& text);

} // namespace program_ui
