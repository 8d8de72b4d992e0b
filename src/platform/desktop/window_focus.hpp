// Bringing a process's main window to the front: the first top-level window of that process
// id that is shown (or minimised) and has no owner window. Matched by process id only, never
// by title.
#pragma once

#include <cstdint>

namespace platform::desktop {

// True when such a window was found (it is restored when minimised, raised and given the
// focus; the outcome of those requests is not checked); false when none is shown yet or the
// display cannot be reached.
bool focus_process_window(std::uint32_t pid);

} // namespace platform::desktop
