// A real drag and drop under a private X server: a second window of the test offers a file the
// way a file manager does, the pointer (driven over XTest) carries it onto the web view, and
// the window reports the file's local path on entering and on the drop, with no leave between.
#include "fakes/test_time.hpp"
#include "test_support.hpp"
#include "ui_fixtures.hpp"

#include "webview/host/gtk/gtk_host.hpp"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <gtk/gtk.h>

#include <condition_variable>
#include <mutex>
#include <thread>

using namespace std::chrono_literals;

namespace {

constexpr const char* kDraggedUri = "file:///tmp/drop%20test/shot.PNG";

struct DragWatch {
  std::mutex mutex;
  std::condition_variable changed;
  bool page_ready = false;
  std::vector<std::string> events;

  template <typename F> void note(F change) {
    std::lock_guard lock(mutex);
    change();
    changed.notify_all();
  }
  bool dropped() const { return !events.empty() && events.back().starts_with("drop"); }
};

void offer_file(GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint, guint, gpointer) {
  gchar* uris[] = {const_cast<gchar*>(kDraggedUri), nullptr};
  gtk_selection_data_set_uris(data, uris);
}

// A small window at the screen's top left whose whole area is a drag source of one file.
void make_source_window() {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 120, 120);
  gtk_window_move(GTK_WINDOW(window), 0, 0);
  GtkWidget* box = gtk_event_box_new();
  gtk_container_add(GTK_CONTAINER(window), box);
  GtkTargetEntry uri_list{const_cast<gchar*>("text/uri-list"), 0, 0};
  gtk_drag_source_set(box, GDK_BUTTON1_MASK, &uri_list, 1, GDK_ACTION_COPY);
  g_signal_connect(box, "drag-data-get", G_CALLBACK(offer_file), nullptr);
  gtk_widget_show_all(window);
}

// The pointer presses on (60, 60), travels to (`x`, `y`) in small steps and lets go.
void drag_with_pointer(int x, int y) {
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  const auto step = [&](int to_x, int to_y) {
    XTestFakeMotionEvent(display, -1, to_x, to_y, 0);
    XFlush(display);
    std::this_thread::sleep_for(30ms);
  };
  step(60, 60);
  XTestFakeButtonEvent(display, 1, True, 0);
  XFlush(display);
  constexpr int kSteps = 30;
  for (int i = 1; i <= kSteps; ++i)
    step(60 + (x - 60) * i / kSteps, 60 + (y - 60) * i / kSteps);
  step(x, y + 2);
  step(x, y);
  XTestFakeButtonEvent(display, 1, False, 0);
  XFlush(display);
  XCloseDisplay(display);
}

std::string describe(const webview::WindowEvent& e) {
  std::string paths;
  for (const auto& p : e.paths())
    paths += " " + p;
  switch (e.kind()) {
  case webview::WindowEvent::Kind::DragEnter: return "enter" + paths;
  case webview::WindowEvent::Kind::DragOver: return "over";
  case webview::WindowEvent::Kind::DragDrop: return "drop" + paths;
  case webview::WindowEvent::Kind::DragLeave: return "leave";
  default: return {};
  }
}

} // namespace

using GtkDropUi = webview_test::PrivateDisplayTest;

TEST_F(GtkDropUi, AFileDraggedOntoThePageIsReportedWithItsLocalPath) {
  auto host = webview::make_gtk_host({});
  ASSERT_TRUE(host.has_value()) << host.error().message();
  auto context = webview_test::test_context();
  context.config.windows.resize(1);
  context.config.windows[0].url = "shown.html";
  context.config.windows[0].x = 300;
  context.config.windows[0].y = 0;
  context.config.windows[0].width = 400;
  context.config.windows[0].height = 400;

  DragWatch seen;
  webview::Builder builder;
  builder.setup([&](const webview::AppHandle& app) -> std::expected<void, webview::StartupError> {
    app.on_window_event("main", [&](webview::WindowEvent& e) {
      if (const std::string line = describe(e); !line.empty() && line != "over")
        seen.note([&] { seen.events.push_back(line); });
    });
    make_source_window();
    return {};
  });
  builder.invoke_handler([&](const webview::AppHandle&, webview::Invocation inv) {
    inv.reply.resolve("null");
    if (inv.command == "ready")
      seen.note([&] { seen.page_ready = true; });
  });
  auto app = builder.build(std::move(context), std::move(*host));
  ASSERT_TRUE(app.has_value());
  auto handle = app->handle();

  std::thread driver([&] {
    {
      std::unique_lock lock(seen.mutex);
      if (!seen.changed.wait_for(lock, fakes::scaled(60s), [&] { return seen.page_ready; })) {
        handle.exit(1);
        return;
      }
    }
    drag_with_pointer(500, 200);
    std::unique_lock lock(seen.mutex);
    seen.changed.wait_for(lock, fakes::scaled(15s), [&] { return seen.dropped(); });
    handle.exit(0);
  });
  app->run();
  driver.join();

  std::lock_guard lock(seen.mutex);
  ASSERT_TRUE(seen.page_ready) << "the page did not start";
  EXPECT_EQ(seen.events, (std::vector<std::string>{"enter /tmp/drop test/shot.PNG",
                                                   "drop /tmp/drop test/shot.PNG"}));
}
