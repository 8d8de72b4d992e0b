// Focusing a process's window on a private X server: found by its _NET_WM_PID, shown and
// without an owner, then raised and given the input focus.
#include "platform/desktop/window_focus.hpp"
#include "webview/ui_fixtures.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <unistd.h>

namespace platform::desktop {
namespace {

class WindowFocus : public webview_test::PrivateDisplayTest {
protected:
  void SetUp() override {
    PrivateDisplayTest::SetUp();
    if (IsSkipped())
      return;
    display_ = XOpenDisplay(nullptr);
    ASSERT_NE(display_, nullptr);
  }
  void TearDown() override {
    if (display_ != nullptr)
      XCloseDisplay(display_);
  }

  // A top-level window claiming `pid`, mapped when `shown`.
  Window make_window(unsigned long pid, bool shown, Window owner = 0) {
    const Window window =
        XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 200, 100, 0, 0, 0);
    const Atom wm_pid = XInternAtom(display_, "_NET_WM_PID", False);
    XChangeProperty(display_, window, wm_pid, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&pid), 1);
    if (owner != 0)
      XSetTransientForHint(display_, window, owner);
    if (shown)
      XMapWindow(display_, window);
    XSync(display_, False);
    return window;
  }

  Window focused() {
    Window window = 0;
    int revert = 0;
    XGetInputFocus(display_, &window, &revert);
    return window;
  }

  Display* display_ = nullptr;
};

TEST_F(WindowFocus, FindsTheProcessesShownOwnerlessWindowOnly) {
  const auto pid = static_cast<std::uint32_t>(::getpid());
  EXPECT_FALSE(focus_process_window(pid)) << "no window yet";
  EXPECT_FALSE(focus_process_window(0));
  make_window(pid, false);
  EXPECT_FALSE(focus_process_window(pid)) << "a hidden window does not count";

  const Window other = make_window(pid + 1, true);
  const Window dialog = make_window(pid, true, other); // shown, but it has an owner
  const Window main = make_window(pid, true);
  EXPECT_TRUE(focus_process_window(pid));
  XSync(display_, False);
  EXPECT_EQ(focused(), main);
  EXPECT_NE(focused(), dialog);
}

} // namespace
} // namespace platform::desktop
