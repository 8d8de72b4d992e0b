#include "window_watch.hpp"
#include "x_display.hpp"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdlib>
#include <memory>

namespace program_ui {
namespace {

// The top bar's band, clear of its bottom border.
constexpr int kTopBarFrom = 4;
constexpr int kTopBarTo = 34;
// A pixel stands out from the background when a channel differs by more than this; a band has
// something drawn when more than this many of its pixels stand out (one glyph has more).
constexpr int kStandsOut = 48;
constexpr long kDrawn = 40;

Window titled(Display* display, const std::string& title) {
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0)
    return 0;
  Window found = 0;
  for (unsigned i = 0; i < count && found == 0; ++i) {
    XTextProperty name{};
    if (XGetWMName(display, children[i], &name) == 0 || name.value == nullptr)
      continue;
    if (std::string(reinterpret_cast<const char*>(name.value), name.nitems) == title)
      found = children[i];
    XFree(name.value);
  }
  if (children != nullptr)
    XFree(children);
  return found;
}

struct Rgb {
  int r, g, b;
};

Rgb rgb(XImage* image, int x, int y) {
  const unsigned long p = XGetPixel(image, x, y);
  return {static_cast<int>((p >> 16) & 255), static_cast<int>((p >> 8) & 255),
          static_cast<int>(p & 255)};
}

bool stands_out(Rgb p, Rgb background) {
  return std::abs(p.r - background.r) > kStandsOut || std::abs(p.g - background.g) > kStandsOut ||
         std::abs(p.b - background.b) > kStandsOut;
}

WindowWatch::Look look_at(XImage* image, int width, int height) {
  // The window's background: its bottom-left corner, which nothing in the shell covers.
  const Rgb background = rgb(image, 0, height - 1);
  long white = 0;
  long all = 0;
  long top_bar = 0;
  long content = 0;
  for (int y = 0; y < height; y += 2) {
    for (int x = 0; x < width; x += 2) {
      const Rgb p = rgb(image, x, y);
      ++all;
      if (p.r > 230 && p.g > 230 && p.b > 230)
        ++white;
      if (!stands_out(p, background))
        continue;
      if (y >= kTopBarFrom && y < kTopBarTo)
        ++top_bar;
      else if (y >= kTopBarTo + 6)
        ++content;
    }
  }
  return {all > 0 ? static_cast<double>(white) / static_cast<double>(all) : 0, content > kDrawn,
          top_bar > kDrawn};
}

} // namespace

WindowWatch::WindowWatch(std::string title)
    : title_(std::move(title)), thread_([this] { watch(); }) {}

WindowWatch::~WindowWatch() {
  (void)stop();
}

std::vector<WindowWatch::Look> WindowWatch::stop() {
  stopping_ = true;
  if (thread_.joinable())
    thread_.join();
  return looks_;
}

void WindowWatch::watch() {
  const XDisplay display = open_x_display();
  if (!display)
    return;
  while (!stopping_) {
    const Window window = titled(display.get(), title_);
    XWindowAttributes attributes{};
    if (window == 0 || XGetWindowAttributes(display.get(), window, &attributes) == 0 ||
        attributes.map_state != IsViewable) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      continue;
    }
    XImage* image = XGetImage(display.get(), window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr)
      continue;
    const Look look = look_at(image, attributes.width, attributes.height);
    XDestroyImage(image);
    if (looks_.empty() || !(looks_.back() == look))
      looks_.push_back(look);
  }
}

} // namespace program_ui
