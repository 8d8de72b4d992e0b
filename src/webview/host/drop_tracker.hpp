// Files dragged from the desktop over a window's page, as the window's events: the toolkit's
// drag callbacks (pointer motion, the dragged data, the drop, the leave) become one enter with
// the files' local paths, moves, and either a drop with the paths or a leave.
#pragma once

#include "webview/host/window.hpp"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace webview {

// The local paths of a "text/uri-list" (RFC 2483): "file:" URIs of this machine only, decoded;
// comment lines, other schemes and other hosts are left out.
std::vector<std::string> local_paths_of_uri_list(std::string_view uri_list);

class DropTracker {
public:
  using Emit = std::function<void(WindowEvent&)>;
  explicit DropTracker(Emit emit) : emit_(std::move(emit)) {}

  // The pointer moves over the page during a drag of files.
  void motion(PhysicalPosition position);
  // The dragged files arrived, as a "text/uri-list".
  void data(std::string_view uri_list, PhysicalPosition position);
  // The files were dropped on the page.
  void drop(PhysicalPosition position);
  // The toolkit reports that the drag left. It reports that before every drop as well, so the
  // leave only counts once `settle` runs (from the loop's next idle turn) without a drop or a
  // motion in between.
  void leave();
  void settle();

private:
  void reset();

  Emit emit_;
  bool entered_ = false;
  bool leave_pending_ = false;
  bool drop_pending_ = false;
  PhysicalPosition drop_position_;
  std::vector<std::string> paths_;
};

} // namespace webview
