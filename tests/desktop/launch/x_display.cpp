#include "x_display.hpp"

namespace program_ui {
namespace {

int ignore_x_errors(Display*, XErrorEvent*) {
  return 0;
}

} // namespace

XDisplay open_x_display() {
  XSetErrorHandler(ignore_x_errors);
  return XDisplay(XOpenDisplay(nullptr), XCloseDisplay);
}

} // namespace program_ui
