#include "x_keyboard.hpp"
#include "fakes/test_time.hpp"
#include "x_display.hpp"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <memory>
#include <thread>

namespace program_ui {
namespace {

std::set<unsigned long> viewable_children(Display* display) {
  std::set<unsigned long> out;
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0)
    return out;
  for (unsigned i = 0; i < count; ++i) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, children[i], &attributes) != 0 &&
        attributes.map_state == IsViewable && attributes.override_redirect == False)
      out.insert(children[i]);
  }
  if (children != nullptr)
    XFree(children);
  return out;
}

void press(Display* display, KeySym symbol, bool shift, bool control) {
  const KeyCode code = XKeysymToKeycode(display, symbol);
  if (code == 0)
    return;
  // A symbol on the second level of its key needs shift.
  const bool needs_shift = shift || XkbKeycodeToKeysym(display, code, 0, 0) != symbol;
  const KeyCode shift_code = XKeysymToKeycode(display, XK_Shift_L);
  const KeyCode control_code = XKeysymToKeycode(display, XK_Control_L);
  if (control)
    XTestFakeKeyEvent(display, control_code, True, CurrentTime);
  if (needs_shift)
    XTestFakeKeyEvent(display, shift_code, True, CurrentTime);
  XTestFakeKeyEvent(display, code, True, CurrentTime);
  XTestFakeKeyEvent(display, code, False, CurrentTime);
  if (needs_shift)
    XTestFakeKeyEvent(display, shift_code, False, CurrentTime);
  if (control)
    XTestFakeKeyEvent(display, control_code, False, CurrentTime);
  XSync(display, False);
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

} // namespace

std::set<unsigned long> top_level_windows() {
  auto display = open_x_display();
  return display ? viewable_children(display.get()) : std::set<unsigned long>{};
}

bool type_location_into_new_window(const std::set<unsigned long>& before, const std::string& text) {
  auto display = open_x_display();
  if (!display)
    return false;
  Window target = 0;
  const auto until = std::chrono::steady_clock::now() + fakes::scaled(std::chrono::seconds(15));
  while (target == 0 && std::chrono::steady_clock::now() < until) {
    for (const auto window : viewable_children(display.get()))
      if (!before.contains(window))
        target = window;
    if (target == 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (target == 0)
    return false;
  // Let the dialog finish drawing its widgets before it takes keys. On a loaded machine keys
  // sent before it is ready are lost, so the location is typed again, replacing what the entry
  // holds, for as long as the dialog stays open.
  std::this_thread::sleep_for(fakes::scaled(std::chrono::milliseconds(700)));
  const auto give_up = std::chrono::steady_clock::now() + fakes::scaled(std::chrono::seconds(40));
  while (viewable_children(display.get()).contains(target)) {
    if (std::chrono::steady_clock::now() > give_up)
      return false;
    XRaiseWindow(display.get(), target);
    XSetInputFocus(display.get(), target, RevertToParent, CurrentTime);
    XSync(display.get(), False);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    press(display.get(), XK_l, false, true);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    press(display.get(), XK_a, false, true);
    for (const char c : text) {
      const KeySym symbol =
          c == '/' ? XK_slash : static_cast<KeySym>(static_cast<unsigned char>(c));
      press(display.get(), symbol, false, false);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    press(display.get(), XK_Return, false, false);
    fakes::eventually([&] { return !viewable_children(display.get()).contains(target); },
                      std::chrono::seconds(5), std::chrono::milliseconds(100));
  }
  return true;
}

} // namespace program_ui
