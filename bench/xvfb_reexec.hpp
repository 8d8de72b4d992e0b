// Benchmarks that need a display run themselves again under xvfb-run when there is none.
#pragma once

#include <cstdlib>
#include <unistd.h>
#include <vector>

namespace bench {

inline bool has_display() {
  const char* display = std::getenv("DISPLAY");
  return display != nullptr && *display != '\0';
}

// Returns when a display is there; otherwise replaces the process with xvfb-run running the same
// command line, and returns false only when that cannot start.
inline bool ensure_display(int argc, char** argv) {
  if (has_display())
    return true;
  std::vector<char*> args{const_cast<char*>("xvfb-run"), const_cast<char*>("-a")};
  for (int i = 0; i < argc; ++i)
    args.push_back(argv[i]);
  args.push_back(nullptr);
  ::setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 1);
  if (::geteuid() == 0)
    ::setenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS", "1", 1);
  ::execvp("xvfb-run", args.data());
  return false;
}

} // namespace bench
