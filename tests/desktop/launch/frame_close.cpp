#include "frame_close.hpp"
#include "x_display.hpp"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <memory>

namespace program_ui {
namespace {

bool has_title(Display* display, Window window, const std::string& title) {
  XTextProperty name{};
  if (XGetWMName(display, window, &name) == 0 || name.value == nullptr)
    return false;
  const std::string text(reinterpret_cast<const char*>(name.value), name.nitems);
  XFree(name.value);
  return text == title;
}

} // namespace

bool close_from_frame(const std::string& title) {
  const XDisplay display = open_x_display();
  if (!display)
    return false;
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (XQueryTree(display.get(), DefaultRootWindow(display.get()), &root, &parent, &children,
                 &count) == 0)
    return false;
  Window target = 0;
  for (unsigned i = 0; i < count && target == 0; ++i) {
    if (has_title(display.get(), children[i], title))
      target = children[i];
  }
  if (children != nullptr)
    XFree(children);
  if (target == 0)
    return false;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = target;
  event.xclient.message_type = XInternAtom(display.get(), "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] =
      static_cast<long>(XInternAtom(display.get(), "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display.get(), target, False, NoEventMask, &event);
  XFlush(display.get());
  return true;
}

} // namespace program_ui
