// X11, with the library loaded at run time so that the program starts without a display
// library: windows are those of the window manager's client list (_NET_CLIENT_LIST), or the
// root's children without one; the process is the window's _NET_WM_PID.
#include "platform/desktop/window_focus.hpp"

#include "platform/process/shared_library.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <optional>
#include <vector>

namespace platform::desktop {
namespace {

// The few Xlib calls used, found in libX11 once.
struct Xlib {
  decltype(&XOpenDisplay) open_display;
  decltype(&XCloseDisplay) close_display;
  decltype(&XInternAtom) intern_atom;
  decltype(&XGetWindowProperty) get_window_property;
  decltype(&XFree) free;
  decltype(&XQueryTree) query_tree;
  decltype(&XGetWindowAttributes) get_window_attributes;
  decltype(&XGetTransientForHint) get_transient_for_hint;
  decltype(&XMapRaised) map_raised;
  decltype(&XRaiseWindow) raise_window;
  decltype(&XSetInputFocus) set_input_focus;
  decltype(&XSendEvent) send_event;
  decltype(&XFlush) flush;
  decltype(&XSetErrorHandler) set_error_handler;
};

template <typename F> bool load(const SharedLibrary& library, const char* name, F& out) {
  auto symbol = library.symbol(name);
  if (!symbol)
    return false;
  out = reinterpret_cast<F>(*symbol);
  return true;
}

const Xlib* xlib() {
  static const std::optional<Xlib> loaded = []() -> std::optional<Xlib> {
    auto library = SharedLibrary::open("libX11.so.6");
    if (!library)
      return std::nullopt;
    Xlib x{};
    const bool all =
        load(*library, "XOpenDisplay", x.open_display) &&
        load(*library, "XCloseDisplay", x.close_display) &&
        load(*library, "XInternAtom", x.intern_atom) &&
        load(*library, "XGetWindowProperty", x.get_window_property) &&
        load(*library, "XFree", x.free) && load(*library, "XQueryTree", x.query_tree) &&
        load(*library, "XGetWindowAttributes", x.get_window_attributes) &&
        load(*library, "XGetTransientForHint", x.get_transient_for_hint) &&
        load(*library, "XMapRaised", x.map_raised) &&
        load(*library, "XRaiseWindow", x.raise_window) &&
        load(*library, "XSetInputFocus", x.set_input_focus) &&
        load(*library, "XSendEvent", x.send_event) && load(*library, "XFlush", x.flush) &&
        load(*library, "XSetErrorHandler", x.set_error_handler);
    if (!all)
      return std::nullopt;
    return x;
  }();
  return loaded ? &*loaded : nullptr;
}

// A window that vanishes while it is looked at is no reason to end the program.
int ignore_errors(Display*, XErrorEvent*) {
  return 0;
}

// The property as a list of 32-bit items (X gives them as longs).
std::vector<unsigned long> cardinals(const Xlib& x, Display* display, Window window, Atom property,
                                     Atom type) {
  Atom actual_type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<unsigned long> out;
  if (x.get_window_property(display, window, property, 0, 1L << 16, False, type, &actual_type,
                            &format, &count, &after, &data) == Success &&
      data != nullptr) {
    if (format == 32) {
      const auto* items = reinterpret_cast<const unsigned long*>(data);
      out.assign(items, items + count);
    }
    x.free(data);
  }
  return out;
}

std::vector<Window> top_level_windows(const Xlib& x, Display* display, Window root) {
  const Atom client_list = x.intern_atom(display, "_NET_CLIENT_LIST", False);
  auto managed = cardinals(x, display, root, client_list, XA_WINDOW);
  if (!managed.empty())
    return {managed.begin(), managed.end()};
  Window root_return = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  std::vector<Window> out;
  if (x.query_tree(display, root, &root_return, &parent, &children, &count) != 0 &&
      children != nullptr) {
    out.assign(children, children + count);
    x.free(children);
  }
  return out;
}

// Shown, or minimised (an iconic window is unmapped here, where Windows still calls it visible).
bool shown_or_minimised(const Xlib& x, Display* display, Window window, Atom wm_state,
                        bool& minimised) {
  XWindowAttributes attributes{};
  if (x.get_window_attributes(display, window, &attributes) == 0)
    return false;
  const auto state = cardinals(x, display, window, wm_state, wm_state);
  minimised = !state.empty() && state[0] == IconicState;
  return attributes.map_state == IsViewable || minimised;
}

} // namespace

bool focus_process_window(std::uint32_t pid) {
  const Xlib* x = xlib();
  if (x == nullptr)
    return false;
  Display* display = x->open_display(nullptr);
  if (display == nullptr)
    return false;
  auto previous = x->set_error_handler(ignore_errors);
  const Window root = DefaultRootWindow(display);
  const Atom wm_pid = x->intern_atom(display, "_NET_WM_PID", False);
  const Atom wm_state = x->intern_atom(display, "WM_STATE", False);
  std::optional<Window> found;
  bool minimised = false;
  for (const Window window : top_level_windows(*x, display, root)) {
    const auto pids = cardinals(*x, display, window, wm_pid, XA_CARDINAL);
    if (pids.empty() || pids[0] != pid)
      continue;
    Window owner = 0;
    if (x->get_transient_for_hint(display, window, &owner) != 0 && owner != 0)
      continue;
    if (!shown_or_minimised(*x, display, window, wm_state, minimised))
      continue;
    found = window;
    break;
  }
  if (found) {
    if (minimised)
      x->map_raised(display, *found);
    // Ask the window manager, when there is one, and do it ourselves when there is none.
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = *found;
    event.xclient.message_type = x->intern_atom(display, "_NET_ACTIVE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 2; // a request from a pager or task list
    event.xclient.data.l[1] = CurrentTime;
    x->send_event(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    x->raise_window(display, *found);
    x->set_input_focus(display, *found, RevertToParent, CurrentTime);
    x->flush(display);
  }
  x->set_error_handler(previous);
  x->close_display(display);
  return found.has_value();
}

} // namespace platform::desktop
