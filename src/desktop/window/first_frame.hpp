// What the main window's page knows before its own scripts have loaded: the user of the stored
// sign-in, whose shell as last seen the page may paint as its first frame.
#pragma once

#include <optional>
#include <string>

namespace desktop::window {

// The script the main window's pages run at the start of each document: it sets
// `window.__BF_SIGNED_IN_USER__` to the user's id, or to null when no one is signed in.
std::string first_frame_script(const std::optional<std::string>& signed_in_user);

} // namespace desktop::window
