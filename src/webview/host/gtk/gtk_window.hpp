// One GTK window with its web view: the Window operations, its native events, and the ends of
// the bridge channel inside that web view.
#pragma once

#include "webview/host/drop_tracker.hpp"
#include "webview/host/host.hpp"

#include <functional>
#include <optional>
#include <span>
#include <string>

typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitUserContentManager WebKitUserContentManager;
typedef struct _WebKitJavascriptResult WebKitJavascriptResult;

namespace webview {

class GtkHostWindow final : public Window {
public:
  GtkHostWindow(const WindowConfig& config, WebKitWebContext* context,
                WebKitUserContentManager* content, HostDelegate& delegate, bool automation);
  ~GtkHostWindow() override;

  WebKitWebView* view() const { return view_; }
  // The top-level widget; none once the window is gone.
  GtkWidget* widget() const { return alive_ ? window_ : nullptr; }
  void load(const std::string& url);
  // Paints the window and its web view in this colour wherever the page has not painted yet.
  void set_background(Rgb colour);
  // Shows a window that is visible from the start; the host does it once its page is loading.
  void show_at_start();
  // Puts `bar` (a floating GtkMenuBar) above the page in place of the current one; null takes
  // the bar away.
  void set_menu_bar(GtkWidget* bar);
  GtkWidget* menu_bar() const { return alive_ ? menu_bar_ : nullptr; }
  // Keeps the page to load until `load_pending` (or the window is first shown): a hidden
  // window's page does not compete with the visible window's first load.
  void defer_load(std::string url) { pending_url_ = std::move(url); }
  void load_pending();
  // Hands messages to the page's bridge script, as data, in order, in calls of about this many
  // bytes at most.
  static constexpr std::size_t kPageBatchBytes = 64 * 1024;
  void deliver(std::span<const std::string> messages);
  // A call arrived on the bridge channel of this web view.
  void host_message(WebKitJavascriptResult* result);
  void page_committed();
  void mapped();
  void page_finished();
  // Tears the window down without raising events (host shutdown).
  void destroy_silently();

  std::function<void()> on_destroyed;
  // Told of every navigation and new window the web view refused.
  std::function<void(std::string_view url)> on_navigation_refused;
  // Told once, when the web view has loaded its first page.
  std::function<void()> on_first_load;
  // Told when the page reports that it has painted the screen it starts with.
  std::function<void()> on_page_shown;
  // The page's first frame, which may come before the screen it starts with.
  std::function<void()> on_page_painted;
  // The window's first mapping.
  std::function<void()> on_first_mapped;

  const std::string& label() const override { return label_; }
  const WindowConfig& config() const override { return config_; }
  WindowResult<void> show() override;
  WindowResult<void> hide() override;
  WindowResult<void> set_focus() override;
  WindowResult<void> maximize() override;
  WindowResult<void> unmaximize() override;
  WindowResult<void> minimize() override;
  WindowResult<void> unminimize() override;
  WindowResult<void> close() override;
  WindowResult<bool> is_visible() const override;
  WindowResult<bool> is_focused() const override;
  WindowResult<bool> is_minimized() const override;
  WindowResult<bool> is_maximized() const override;
  WindowResult<std::string> title() const override;
  WindowResult<bool> is_fullscreen() const override;
  WindowResult<void> set_fullscreen(bool fullscreen) override;
  WindowResult<bool> is_decorated() const override;
  WindowResult<void> set_decorations(bool decorated) override;
  WindowResult<std::string> theme() const override;
  WindowResult<PhysicalPosition> cursor_position() const override;
  WindowResult<double> scale_factor() const override;
  WindowResult<PhysicalSize> inner_size() const override;
  WindowResult<PhysicalSize> outer_size() const override;
  WindowResult<PhysicalPosition> outer_position() const override;
  WindowResult<void> set_outer_position(PhysicalPosition position) override;
  WindowResult<void> set_size(LogicalSize size) override;
  WindowResult<std::optional<Monitor>> current_monitor() const override;
  WindowResult<std::vector<Monitor>> available_monitors() const override;
  WindowResult<std::optional<Monitor>> primary_monitor() const override;

  // Native signal ends.
  bool close_requested();
  void configured(int x, int y, int width, int height);
  void focus_changed(bool focused);
  void state_changed(unsigned new_state);
  void widget_destroyed();
  // A drag over the page, in the web view's logical pixels. Only drags that offer files count.
  void drag_motion(bool offers_files, int x, int y);
  void drag_data(std::string_view target, std::string_view bytes, int x, int y);
  void drag_dropped(bool offers_files, int x, int y);
  void drag_left();
  void drag_settle();
  // Whether the web view may go to `url`; others are refused and reported.
  bool allow_navigation(std::string_view url, bool new_window);

private:
  // One call of the page's batch receiver.
  void call_batch_receiver(std::span<const std::string> messages);

  WindowConfig config_;
  std::string label_;
  HostDelegate& delegate_;
  GtkWidget* window_ = nullptr;
  // The page below an optional menu bar.
  GtkWidget* box_ = nullptr;
  GtkWidget* menu_bar_ = nullptr;
  WebKitWebView* view_ = nullptr;
  WebKitUserContentManager* content_ = nullptr;
  bool alive_ = true;
  std::optional<std::string> pending_url_;
  bool first_load_done_ = false;
  bool mapped_once_ = false;
  bool minimized_ = false;
  bool maximized_ = false;
  bool fullscreen_ = false;
  PhysicalPosition last_position_{};
  PhysicalSize last_size_{};
  DropTracker drops_;
  // The idle turn after a drag's leave, which tells a real leave from the one before a drop.
  unsigned settle_source_ = 0;
};

} // namespace webview
