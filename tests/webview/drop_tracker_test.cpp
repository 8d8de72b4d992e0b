// Files dragged from the desktop over a window: the toolkit's drag callbacks become one enter
// with local paths, moves, and a drop or a leave; the window's page gets them as events.
#include "fakes/test_time.hpp"
#include "test_support.hpp"

#include "webview/events/window_drag_events.hpp"
#include "webview/host/drop_tracker.hpp"

#include <chrono>

using namespace std::chrono_literals;
using webview::DropTracker;
using webview::PhysicalPosition;
using webview::WindowEvent;

namespace {

// What the tracker reported, one line per event.
struct Reported {
  std::vector<std::string> lines;
  DropTracker tracker{[this](WindowEvent& e) { lines.push_back(describe(e)); }};

  static std::string describe(const WindowEvent& e) {
    const auto page = webview::drag_page_event(e);
    return page ? std::string(page->name) + " " + page->payload : "other";
  }
};

} // namespace

TEST(UriList, GivesTheLocalPathsOfFileUrisOnly) {
  const struct {
    std::string list;
    std::vector<std::string> paths;
  } cases[] = {
      {"file:///home/ada/a.png\r\nfile:///tmp/b%20c.JPG\r\n", {"/home/ada/a.png", "/tmp/b c.JPG"}},
      {"# a comment\r\nfile://localhost/x/%C3%A9t%C3%A9.webp", {"/x/\xC3\xA9t\xC3\xA9.webp"}},
      {"FILE:///upper.png\n\n", {"/upper.png"}},
      // Another machine's files, other schemes and unusable escapes are no local paths.
      {"file://server/share/a.png\r\nhttps://example.com/a.png\r\nsmb://x/y", {}},
      {"file:///a%00b.png\r\nfile:///bad%2.png\r\nfile:///end%", {}},
      {"file:///q.png?x=1\r\nfile:relative.png", {}},
      {"", {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(webview::local_paths_of_uri_list(c.list), c.paths) << c.list;
}

TEST(DropTracker, ADropIsReportedWithItsPathsAndTheLeaveBeforeItIsNot) {
  Reported r;
  r.tracker.motion({1, 2}); // the data is not there yet: nothing to tell
  r.tracker.data("file:///a.png\r\n", {3, 4});
  r.tracker.motion({5, 6});
  // The toolkit's leave before the drop, then the drop, then the loop's next idle turn.
  r.tracker.leave();
  r.tracker.drop({7, 8});
  r.tracker.settle();
  EXPECT_EQ(r.lines, (std::vector<std::string>{
                         R"(window://drag-enter {"paths":["/a.png"],"position":{"x":3,"y":4}})",
                         R"(window://drag-over {"position":{"x":5,"y":6}})",
                         R"(window://drag-drop {"paths":["/a.png"],"position":{"x":7,"y":8}})",
                     }));
}

TEST(DropTracker, ALeaveWithoutADropIsReportedOnceAndTheNextDragStartsAfresh) {
  Reported r;
  r.tracker.data("file:///a.png", {0, 0});
  r.tracker.leave();
  r.tracker.motion({1, 1}); // back over the page before the idle turn: still the same drag
  r.tracker.settle();
  r.tracker.leave();
  r.tracker.settle();
  r.tracker.settle();
  // A drop whose data comes after it is reported with that data.
  r.tracker.drop({2, 2});
  r.tracker.data("file:///b.jpg", {2, 2});
  EXPECT_EQ(r.lines, (std::vector<std::string>{
                         R"(window://drag-enter {"paths":["/a.png"],"position":{"x":0,"y":0}})",
                         R"(window://drag-over {"position":{"x":1,"y":1}})",
                         "window://drag-leave null",
                         R"(window://drag-enter {"paths":["/b.jpg"],"position":{"x":2,"y":2}})",
                         R"(window://drag-drop {"paths":["/b.jpg"],"position":{"x":2,"y":2}})",
                     }));
}

TEST(DropTracker, TheWindowsPageGetsTheDropAndNoOtherWindowDoes) {
  webview_test::RunningApp app{webview::Builder{}};
  auto& host = app.host();
  for (const char* label : {"main", "logs"})
    ASSERT_TRUE(host.invoke(label, "plugin:event|listen",
                            R"({"event":"window://drag-drop","target":{"kind":"Window","label":")" +
                                std::string(label) + R"("},"handler":4})")
                    .get()
                    .ok);
  host.raise("main", WindowEvent::drag(WindowEvent::Kind::DragDrop, {"/home/ada/shot.png"},
                                       PhysicalPosition{10, 20}));
  ASSERT_TRUE(host.wait_for_events("main", 1, fakes::scaled(5s)));
  EXPECT_EQ(host.events("main").at(0).payload_json,
            R"({"paths":["/home/ada/shot.png"],"position":{"x":10,"y":20}})");
  // A window's own events (a move) are not sent to pages.
  host.raise("main", WindowEvent::moved({1, 1}));
  host.raise("logs", WindowEvent::drag(WindowEvent::Kind::DragDrop, {"/b.png"}, {}));
  ASSERT_TRUE(host.wait_for_events("logs", 1, fakes::scaled(5s)));
  EXPECT_EQ(host.events("main").size(), 1u);
}
