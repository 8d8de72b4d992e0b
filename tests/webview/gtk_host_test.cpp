#include "webview/host/gtk/gtk_host.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace webview {
namespace {

// GTK can be started once per process, so each case runs in a child of its own.
void start_and_report(const char* display, const char* wayland) {
  display ? setenv("DISPLAY", display, 1) : unsetenv("DISPLAY");
  wayland ? setenv("WAYLAND_DISPLAY", wayland, 1) : unsetenv("WAYLAND_DISPLAY");
  unsetenv("GDK_BACKEND");
  auto host = make_gtk_host();
  std::fprintf(stderr, "\n%s\n", host ? "started" : host.error().message().c_str());
  std::fflush(stderr);
  _exit(host ? 1 : 0);
}

TEST(GtkHostTest, AFailedStartNamesTheDisplay) {
  // No server listens on display 987 of this machine.
  EXPECT_EXIT(start_and_report(":987", nullptr), ::testing::ExitedWithCode(0),
              "\ncannot start GTK: cannot open display :987\n");
  EXPECT_EXIT(start_and_report(nullptr, nullptr), ::testing::ExitedWithCode(0),
              "\ncannot start GTK: no display \\(neither DISPLAY nor WAYLAND_DISPLAY is set\\)\n");
}

} // namespace
} // namespace webview
