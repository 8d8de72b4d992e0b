// A native window as the application sees it: show, hide, focus, sizes, positions and
// monitors, and the events it raises. Every operation runs on the main thread.
#pragma once

#include "webview/host/host_error.hpp"
#include "webview/host/window_config.hpp"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

namespace webview {

struct PhysicalPosition {
  std::int32_t x = 0;
  std::int32_t y = 0;
  bool operator==(const PhysicalPosition&) const = default;
};

struct PhysicalSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool operator==(const PhysicalSize&) const = default;
};

struct LogicalSize {
  double width = 0;
  double height = 0;
};

struct Monitor {
  std::optional<std::string> name;
  PhysicalPosition position;
  PhysicalSize size;
  double scale_factor = 1.0;
};

template <typename T> using WindowResult = std::expected<T, WindowError>;

class Window {
public:
  virtual ~Window() = default;

  virtual const std::string& label() const = 0;
  // The settings the window was created with.
  virtual const WindowConfig& config() const = 0;

  virtual WindowResult<void> show() = 0;
  virtual WindowResult<void> hide() = 0;
  virtual WindowResult<void> set_focus() = 0;
  virtual WindowResult<void> maximize() = 0;
  virtual WindowResult<void> unmaximize() = 0;
  virtual WindowResult<void> minimize() = 0;
  virtual WindowResult<void> unminimize() = 0;
  // Asks the window to close, as its frame's close button does: close-requested handlers
  // may still prevent it.
  virtual WindowResult<void> close() = 0;

  virtual WindowResult<bool> is_visible() const = 0;
  virtual WindowResult<bool> is_focused() const = 0;
  virtual WindowResult<bool> is_minimized() const = 0;
  virtual WindowResult<bool> is_maximized() const = 0;
  virtual WindowResult<std::string> title() const = 0;
  virtual WindowResult<bool> is_fullscreen() const = 0;
  virtual WindowResult<void> set_fullscreen(bool fullscreen) = 0;
  virtual WindowResult<bool> is_decorated() const = 0;
  virtual WindowResult<void> set_decorations(bool decorated) = 0;
  // "light" or "dark": the colour scheme the window follows.
  virtual WindowResult<std::string> theme() const = 0;

  virtual WindowResult<double> scale_factor() const = 0;
  virtual WindowResult<PhysicalSize> inner_size() const = 0;
  virtual WindowResult<PhysicalSize> outer_size() const = 0;
  virtual WindowResult<PhysicalPosition> outer_position() const = 0;
  virtual WindowResult<void> set_outer_position(PhysicalPosition position) = 0;
  virtual WindowResult<void> set_size(LogicalSize size) = 0;

  // The monitor the window is on, or the nearest one.
  virtual WindowResult<std::optional<Monitor>> current_monitor() const = 0;
  virtual WindowResult<std::vector<Monitor>> available_monitors() const = 0;
  virtual WindowResult<std::optional<Monitor>> primary_monitor() const = 0;
  // The pointer's position on the virtual screen, in physical pixels.
  virtual WindowResult<PhysicalPosition> cursor_position() const = 0;
};

class WindowEvent {
public:
  // The drag kinds are files dragged from the desktop over the window's page: entering (with
  // the files' local paths), moving, dropped (with the paths) and leaving without a drop.
  enum class Kind {
    Moved,
    Resized,
    CloseRequested,
    Focused,
    Unfocused,
    Destroyed,
    DragEnter,
    DragOver,
    DragDrop,
    DragLeave
  };

  WindowEvent(Kind kind) : kind_(kind) {}
  static WindowEvent moved(PhysicalPosition p) {
    WindowEvent e(Kind::Moved);
    e.position_ = p;
    return e;
  }
  static WindowEvent resized(PhysicalSize s) {
    WindowEvent e(Kind::Resized);
    e.size_ = s;
    return e;
  }

  static WindowEvent drag(Kind kind, std::vector<std::string> paths, PhysicalPosition p) {
    WindowEvent e(kind);
    e.paths_ = std::move(paths);
    e.position_ = p;
    return e;
  }

  Kind kind() const { return kind_; }
  // Moved, and the drag kinds (the pointer inside the page).
  PhysicalPosition position() const { return position_; }
  PhysicalSize size() const { return size_; }
  // DragEnter and DragDrop: the dragged files' local paths.
  const std::vector<std::string>& paths() const { return paths_; }

  // Only meaningful for CloseRequested: the window stays open.
  void prevent_close() { close_prevented_ = true; }
  bool close_prevented() const { return close_prevented_; }

private:
  Kind kind_;
  PhysicalPosition position_;
  PhysicalSize size_;
  std::vector<std::string> paths_;
  bool close_prevented_ = false;
};

} // namespace webview
