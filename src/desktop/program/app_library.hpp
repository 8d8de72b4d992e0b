// The meeting point of the program `brackenfold` and the application library it loads: the
// program holds the single-instance claim before any large library is loaded (a later start
// hands over and ends in a few milliseconds), then loads the application and hands it the
// claim. Plain C types only: the two sides are built separately.
#pragma once

extern "C" {

struct BrackenfoldLaunch {
  int lock_fd;
  // -1 when the socket could not be opened.
  int listener_fd;
  const char* lock_path;
  const char* socket_path;
};

// Runs the application; its result is the process's exit code.
using BrackenfoldAppMain = int (*)(int argc, char** argv, const BrackenfoldLaunch* launch);
}

namespace desktop::program {

// Beside the program.
inline constexpr const char* kAppLibraryName = "libbrackenfold-app.so";
inline constexpr const char* kAppEntrySymbol = "brackenfold_app_main";

} // namespace desktop::program
