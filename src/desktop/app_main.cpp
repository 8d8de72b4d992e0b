// The application library's entry, which the program `brackenfold` loads and calls with its
// single-instance claim: the run sequence of desktop/shell does the rest.
#include "desktop/program/app_library.hpp"
#include "desktop/shell/run.hpp"

extern "C" __attribute__((visibility("default"))) int
brackenfold_app_main(int, char**, const BrackenfoldLaunch* launch) {
  return desktop::shell::run(platform::single_instance::ClaimHandles{
      launch->lock_fd, launch->listener_fd, {launch->lock_path, launch->socket_path}});
}
