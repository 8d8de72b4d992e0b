#include "webview/host/drop_tracker.hpp"

#include "base/text/hex_digit.hpp"

#include <cctype>
#include <utility>

namespace webview {
namespace {

// The path of a "file:" URI on this machine, or "" for anything else. A "%00" or a broken
// escape makes the URI unusable as a path.
std::string local_path(std::string_view uri) {
  constexpr std::string_view kScheme = "file://";
  if (uri.size() < kScheme.size())
    return {};
  for (std::size_t i = 0; i < kScheme.size(); ++i)
    if (static_cast<char>(std::tolower(static_cast<unsigned char>(uri[i]))) != kScheme[i])
      return {};
  std::string_view rest = uri.substr(kScheme.size());
  const std::size_t slash = rest.find('/');
  if (slash == std::string_view::npos)
    return {};
  const std::string_view host = rest.substr(0, slash);
  if (!host.empty() && host != "localhost")
    return {};
  rest = rest.substr(slash);
  std::string path;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] == '?' || rest[i] == '#')
      return {};
    if (rest[i] != '%') {
      path += rest[i];
      continue;
    }
    if (i + 2 >= rest.size())
      return {};
    const int high = base::text::hex_digit_value(rest[i + 1]);
    const int low = base::text::hex_digit_value(rest[i + 2]);
    if (high < 0 || low < 0 || (high == 0 && low == 0))
      return {};
    path += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return path;
}

} // namespace

std::vector<std::string> local_paths_of_uri_list(std::string_view uri_list) {
  std::vector<std::string> paths;
  while (!uri_list.empty()) {
    const std::size_t end = uri_list.find('\n');
    std::string_view line = uri_list.substr(0, end);
    uri_list = end == std::string_view::npos ? std::string_view{} : uri_list.substr(end + 1);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
      line.remove_suffix(1);
    if (line.empty() || line.front() == '#')
      continue;
    if (std::string path = local_path(line); !path.empty())
      paths.push_back(std::move(path));
  }
  return paths;
}

void DropTracker::motion(PhysicalPosition position) {
  leave_pending_ = false;
  if (!entered_)
    return;
  WindowEvent event = WindowEvent::drag(WindowEvent::Kind::DragOver, {}, position);
  emit_(event);
}

void DropTracker::data(std::string_view uri_list, PhysicalPosition position) {
  paths_ = local_paths_of_uri_list(uri_list);
  if (!entered_) {
    entered_ = true;
    WindowEvent event = WindowEvent::drag(WindowEvent::Kind::DragEnter, paths_, position);
    emit_(event);
  }
  if (drop_pending_)
    drop(drop_position_);
}

void DropTracker::drop(PhysicalPosition position) {
  leave_pending_ = false;
  if (!entered_) {
    // The data was asked for but has not come yet; the drop is reported with it.
    drop_pending_ = true;
    drop_position_ = position;
    return;
  }
  WindowEvent event = WindowEvent::drag(WindowEvent::Kind::DragDrop, std::move(paths_), position);
  reset();
  emit_(event);
}

void DropTracker::leave() {
  if (entered_ || drop_pending_)
    leave_pending_ = true;
}

void DropTracker::settle() {
  if (!leave_pending_)
    return;
  const bool entered = entered_;
  reset();
  if (entered) {
    WindowEvent event = WindowEvent::drag(WindowEvent::Kind::DragLeave, {}, {});
    emit_(event);
  }
}

void DropTracker::reset() {
  entered_ = false;
  leave_pending_ = false;
  drop_pending_ = false;
  paths_.clear();
}

} // namespace webview
