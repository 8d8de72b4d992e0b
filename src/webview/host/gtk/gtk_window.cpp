#include "webview/host/gtk/gtk_window.hpp"

#include "base/log/log.hpp"
#include "webview/bridge/bridge_script.hpp"
#include "webview/bridge/page_batch.hpp"
#include "webview/host/gtk/page_batches.hpp"
#include "webview/host/gtk/page_values.hpp"
#include "webview/host/start_stages.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cmath>
#include <fmt/format.h>

namespace webview {
namespace {

gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self) {
  return static_cast<GtkHostWindow*>(self)->close_requested() ? TRUE : FALSE;
}

gboolean on_configure(GtkWidget*, GdkEventConfigure* e, gpointer self) {
  static_cast<GtkHostWindow*>(self)->configured(e->x, e->y, e->width, e->height);
  return FALSE;
}

gboolean on_focus_in(GtkWidget*, GdkEvent*, gpointer self) {
  static_cast<GtkHostWindow*>(self)->focus_changed(true);
  return FALSE;
}

gboolean on_focus_out(GtkWidget*, GdkEvent*, gpointer self) {
  static_cast<GtkHostWindow*>(self)->focus_changed(false);
  return FALSE;
}

gboolean on_state(GtkWidget*, GdkEventWindowState* e, gpointer self) {
  static_cast<GtkHostWindow*>(self)->state_changed(e->new_window_state);
  return FALSE;
}

gboolean on_map(GtkWidget*, GdkEvent*, gpointer self) {
  static_cast<GtkHostWindow*>(self)->mapped();
  return FALSE;
}

void on_destroy(GtkWidget*, gpointer self) {
  static_cast<GtkHostWindow*>(self)->widget_destroyed();
}

constexpr const char* kUriList = "text/uri-list";

bool offers_files(GdkDragContext* context) {
  for (GList* t = gdk_drag_context_list_targets(context); t != nullptr; t = t->next) {
    gchar* name = gdk_atom_name(GDK_POINTER_TO_ATOM(t->data));
    const bool files = g_strcmp0(name, kUriList) == 0;
    g_free(name);
    if (files)
      return true;
  }
  return false;
}

// The drag handlers only watch: each returns FALSE, so the web view still runs its own drag
// handling and the page sees its drag events.
gboolean on_drag_motion(GtkWidget*, GdkDragContext* context, gint x, gint y, guint, gpointer self) {
  static_cast<GtkHostWindow*>(self)->drag_motion(offers_files(context), x, y);
  return FALSE;
}

// The web view asks for the dragged data itself; the answer passes here on its way to it.
void on_drag_data_received(GtkWidget*, GdkDragContext*, gint x, gint y, GtkSelectionData* data,
                           guint, guint, gpointer self) {
  gchar* target = gdk_atom_name(gtk_selection_data_get_target(data));
  const gint length = gtk_selection_data_get_length(data);
  const auto* bytes = reinterpret_cast<const char*>(gtk_selection_data_get_data(data));
  const std::string_view text = length > 0 && bytes != nullptr
                                    ? std::string_view(bytes, static_cast<std::size_t>(length))
                                    : std::string_view{};
  static_cast<GtkHostWindow*>(self)->drag_data(target != nullptr ? target : "", text, x, y);
  g_free(target);
}

gboolean on_drag_drop(GtkWidget*, GdkDragContext* context, gint x, gint y, guint, gpointer self) {
  static_cast<GtkHostWindow*>(self)->drag_dropped(offers_files(context), x, y);
  return FALSE;
}

void on_drag_leave(GtkWidget*, GdkDragContext*, guint, gpointer self) {
  static_cast<GtkHostWindow*>(self)->drag_left();
}

gboolean on_drag_settle(gpointer self) {
  static_cast<GtkHostWindow*>(self)->drag_settle();
  return G_SOURCE_REMOVE;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
void on_script_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self) {
  static_cast<GtkHostWindow*>(self)->host_message(result);
}
#pragma GCC diagnostic pop

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer self) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE)
    return FALSE;
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const bool new_window = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION;
  if (static_cast<GtkHostWindow*>(self)->allow_navigation(uri != nullptr ? uri : "", new_window)) {
    return FALSE;
  }
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
  if (event == WEBKIT_LOAD_COMMITTED)
    static_cast<GtkHostWindow*>(self)->page_committed();
  else if (event == WEBKIT_LOAD_FINISHED)
    static_cast<GtkHostWindow*>(self)->page_finished();
}

Monitor describe(GdkMonitor* monitor) {
  GdkRectangle r;
  gdk_monitor_get_geometry(monitor, &r);
  const int scale = gdk_monitor_get_scale_factor(monitor);
  Monitor m;
  if (const char* model = gdk_monitor_get_model(monitor))
    m.name = model;
  m.position = {r.x * scale, r.y * scale};
  m.size = {static_cast<std::uint32_t>(r.width * scale),
            static_cast<std::uint32_t>(r.height * scale)};
  m.scale_factor = scale;
  return m;
}

// The bridge's notices: ["shown"], the page has painted the screen it starts with; ["painted"],
// its first frame. Calls begin with their number.
std::string notice_of(JSCValue* message) {
  JSCValue* first = counted_page_value(jsc_value_object_get_property_at_index(message, 0));
  std::string notice;
  if (jsc_value_is_string(first)) {
    gchar* text = jsc_value_to_string(first);
    notice = text;
    g_free(text);
  }
  g_object_unref(first);
  return notice;
}

WindowError gone() {
  return WindowGone{};
}

} // namespace

GtkHostWindow::GtkHostWindow(const WindowConfig& config, WebKitWebContext* context,
                             WebKitUserContentManager* content, HostDelegate& delegate,
                             bool automation)
    : config_(config), label_(config.label), delegate_(delegate),
      drops_([this](WindowEvent& event) { delegate_.on_window_event(label_, event); }) {
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* w = GTK_WINDOW(window_);
  gtk_window_set_title(w, config.title.c_str());
  gtk_window_set_default_size(w, static_cast<int>(config.width), static_cast<int>(config.height));
  GdkGeometry hints{};
  int mask = 0;
  if (config.min_width || config.min_height) {
    hints.min_width = static_cast<int>(config.min_width.value_or(0));
    hints.min_height = static_cast<int>(config.min_height.value_or(0));
    mask |= GDK_HINT_MIN_SIZE;
  }
  if (config.max_width || config.max_height) {
    hints.max_width = static_cast<int>(config.max_width.value_or(G_MAXSHORT));
    hints.max_height = static_cast<int>(config.max_height.value_or(G_MAXSHORT));
    mask |= GDK_HINT_MAX_SIZE;
  }
  if (mask != 0)
    gtk_window_set_geometry_hints(w, nullptr, &hints, static_cast<GdkWindowHints>(mask));
  gtk_window_set_resizable(w, config.resizable);
  gtk_window_set_decorated(w, config.decorations);
  gtk_window_set_deletable(w, config.closable);
  gtk_window_set_skip_taskbar_hint(w, config.skip_taskbar);
  gtk_window_set_keep_above(w, config.always_on_top);
  gtk_window_set_keep_below(w, config.always_on_bottom);
  gtk_window_set_accept_focus(w, config.focusable);
  gtk_window_set_focus_on_map(w, config.focus);
  if (config.center)
    gtk_window_set_position(w, GTK_WIN_POS_CENTER);
  if (config.x && config.y)
    gtk_window_move(w, static_cast<int>(*config.x), static_cast<int>(*config.y));
  if (config.visible_on_all_workspaces)
    gtk_window_stick(w);
  if (config.maximized)
    gtk_window_maximize(w);
  if (config.fullscreen)
    gtk_window_fullscreen(w);

  view_ = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content,
                   "is-controlled-by-automation", automation ? TRUE : FALSE, nullptr));
  WebKitSettings* settings = webkit_web_view_get_settings(view_);
  webkit_settings_set_enable_developer_extras(settings, config.devtools.value_or(false));
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  if (config.user_agent)
    webkit_settings_set_user_agent(settings, config.user_agent->c_str());
  box_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_end(GTK_BOX(box_), GTK_WIDGET(view_), TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(window_), box_);
  gtk_widget_show(box_);
  gtk_widget_show(GTK_WIDGET(view_));
  // Held so that the handlers below can be dropped whenever this object goes.
  g_object_ref(view_);
  content_ = WEBKIT_USER_CONTENT_MANAGER(g_object_ref(content));
  const std::string channel = "script-message-received::" + std::string(kBridgeChannel);
  g_signal_connect(content_, channel.c_str(), G_CALLBACK(on_script_message), this);
  g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
  if (config.drag_drop) {
    g_signal_connect(view_, "drag-motion", G_CALLBACK(on_drag_motion), this);
    g_signal_connect(view_, "drag-data-received", G_CALLBACK(on_drag_data_received), this);
    g_signal_connect(view_, "drag-drop", G_CALLBACK(on_drag_drop), this);
    g_signal_connect(view_, "drag-leave", G_CALLBACK(on_drag_leave), this);
  }

  g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete), this);
  g_signal_connect(window_, "configure-event", G_CALLBACK(on_configure), this);
  g_signal_connect(window_, "focus-in-event", G_CALLBACK(on_focus_in), this);
  g_signal_connect(window_, "focus-out-event", G_CALLBACK(on_focus_out), this);
  g_signal_connect(window_, "window-state-event", G_CALLBACK(on_state), this);
  g_signal_connect(window_, "destroy", G_CALLBACK(on_destroy), this);
  g_signal_connect(window_, "map-event", G_CALLBACK(on_map), this);
}

void GtkHostWindow::show_at_start() {
  if (alive_)
    gtk_widget_show(window_);
}

GtkHostWindow::~GtkHostWindow() {
  if (settle_source_ != 0)
    g_source_remove(settle_source_);
  destroy_silently();
  g_signal_handlers_disconnect_by_data(content_, this);
  g_signal_handlers_disconnect_by_data(view_, this);
  g_object_unref(content_);
  g_object_unref(view_);
}

bool GtkHostWindow::allow_navigation(std::string_view url, bool new_window) {
  if (!new_window && (is_app_url(url) || url == "about:blank"))
    return true;
  base::log::warn("webview::gtk", "refused {} to {}", new_window ? "a new window" : "navigation",
                  url);
  if (on_navigation_refused)
    on_navigation_refused(url);
  return false;
}

void GtkHostWindow::destroy_silently() {
  if (!alive_)
    return;
  alive_ = false;
  g_signal_handlers_disconnect_by_data(window_, this);
  gtk_widget_destroy(window_);
}

void GtkHostWindow::set_menu_bar(GtkWidget* bar) {
  if (!alive_) {
    if (bar != nullptr)
      gtk_widget_destroy(GTK_WIDGET(g_object_ref_sink(bar)));
    return;
  }
  if (menu_bar_ != nullptr)
    gtk_widget_destroy(menu_bar_);
  menu_bar_ = bar;
  if (bar == nullptr)
    return;
  gtk_box_pack_start(GTK_BOX(box_), bar, FALSE, FALSE, 0);
  gtk_box_reorder_child(GTK_BOX(box_), bar, 0);
  gtk_widget_show_all(bar);
}

void GtkHostWindow::set_background(Rgb colour) {
  const GdkRGBA rgba{colour.red / 255.0, colour.green / 255.0, colour.blue / 255.0, 1.0};
  webkit_web_view_set_background_color(view_, &rgba);
  // The window's own surface shows until the web view has drawn at all.
  GtkCssProvider* css = gtk_css_provider_new();
  const std::string rule = fmt::format("window {{ background-color: rgb({}, {}, {}); }}",
                                       colour.red, colour.green, colour.blue);
  gtk_css_provider_load_from_data(css, rule.c_str(), -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(window_), GTK_STYLE_PROVIDER(css),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(css);
}

void GtkHostWindow::load(const std::string& url) {
  webkit_web_view_load_uri(view_, url.c_str());
}

void GtkHostWindow::load_pending() {
  if (!pending_url_ || !alive_)
    return;
  const std::string url = std::move(*pending_url_);
  pending_url_.reset();
  load(url);
}

void GtkHostWindow::deliver(std::span<const std::string> messages) {
  if (!alive_)
    return;
  // A call per batch of at most about kPageBatchBytes: every copy of a batch on its way to the
  // page (ours, the web view's, the web process's) then stays in the caches and below the size
  // the allocator maps fresh pages for, which it would fault in and hand back again each time.
  std::size_t from = 0;
  std::size_t bytes = 0;
  for (std::size_t i = 0; i < messages.size(); ++i) {
    bytes += messages[i].size();
    if (bytes >= kPageBatchBytes || i + 1 == messages.size()) {
      call_batch_receiver(messages.subspan(from, i + 1 - from));
      from = i + 1;
      bytes = 0;
    }
  }
}

void GtkHostWindow::call_batch_receiver(std::span<const std::string> messages) {
  // Arguments may only be numbers, strings and dictionaries: the batch goes as one string.
  // They come floating, and a web view may take only a reference of its own, not the floating
  // one: held here and let go after the call, each batch is freed once sent, whatever the WebKit
  // version does with it.
  GVariant* arguments = g_variant_ref_sink(counted_batch_arguments(frame_page_batch(messages)));
  webkit_web_view_call_async_javascript_function(view_, kPageBatchReceiver, -1, arguments, nullptr,
                                                 nullptr, nullptr, nullptr, nullptr);
  g_variant_unref(arguments);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
void GtkHostWindow::host_message(WebKitJavascriptResult* result) {
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  if (!jsc_value_is_array(value))
    return;
  if (const std::string notice = notice_of(value); !notice.empty()) {
    note_start_stage(label_, notice == "shown" ? "first screen" : "first frame");
    if (notice == "shown" && on_page_shown)
      on_page_shown();
    else if (notice == "painted" && on_page_painted)
      on_page_painted();
    return;
  }
  JSCValue* id_value = counted_page_value(jsc_value_object_get_property_at_index(value, 0));
  JSCValue* cmd_value = counted_page_value(jsc_value_object_get_property_at_index(value, 1));
  JSCValue* args_value = counted_page_value(jsc_value_object_get_property_at_index(value, 2));
  InvokeRequest request;
  const bool well_formed = jsc_value_is_number(id_value) && jsc_value_is_string(cmd_value) &&
                           jsc_value_is_string(args_value);
  if (well_formed) {
    const double id = jsc_value_to_double(id_value);
    request.id = id >= 0 && id < 9007199254740992.0 ? static_cast<std::uint64_t>(id) : 0;
    gchar* cmd = jsc_value_to_string(cmd_value);
    gchar* args = jsc_value_to_string(args_value);
    request.command = cmd;
    request.args_json = args;
    g_free(cmd);
    g_free(args);
  }
  g_object_unref(id_value);
  g_object_unref(cmd_value);
  g_object_unref(args_value);
  if (!well_formed)
    return;

  const char* uri = webkit_web_view_get_uri(view_);
  Caller caller;
  caller.window_label = label_;
  caller.webview_label = label_;
  caller.url = uri != nullptr ? uri : "";
  caller.local = is_app_url(caller.url);
  delegate_.on_invoke(caller, std::move(request));
}
#pragma GCC diagnostic pop

void GtkHostWindow::mapped() {
  if (mapped_once_)
    return;
  mapped_once_ = true;
  note_start_stage(label_, "mapped");
  if (on_first_mapped)
    on_first_mapped();
}

void GtkHostWindow::page_committed() {
  note_start_stage(label_, "page committed");
  delegate_.on_page_load(label_);
}

void GtkHostWindow::page_finished() {
  if (first_load_done_)
    return;
  first_load_done_ = true;
  base::log::info("webview::gtk", "first page load in web view '{}'", label_);
  if (on_first_load)
    on_first_load();
}

bool GtkHostWindow::close_requested() {
  WindowEvent event(WindowEvent::Kind::CloseRequested);
  delegate_.on_window_event(label_, event);
  return event.close_prevented();
}

void GtkHostWindow::configured(int x, int y, int width, int height) {
  const int scale = gtk_widget_get_scale_factor(window_);
  const PhysicalPosition position{x * scale, y * scale};
  const PhysicalSize size{static_cast<std::uint32_t>(width * scale),
                          static_cast<std::uint32_t>(height * scale)};
  if (position != last_position_) {
    last_position_ = position;
    WindowEvent e = WindowEvent::moved(position);
    delegate_.on_window_event(label_, e);
  }
  if (size != last_size_) {
    last_size_ = size;
    WindowEvent e = WindowEvent::resized(size);
    delegate_.on_window_event(label_, e);
  }
}

void GtkHostWindow::focus_changed(bool focused) {
  WindowEvent e(focused ? WindowEvent::Kind::Focused : WindowEvent::Kind::Unfocused);
  delegate_.on_window_event(label_, e);
}

void GtkHostWindow::drag_motion(bool files, int x, int y) {
  if (!files)
    return;
  const int scale = gtk_widget_get_scale_factor(window_);
  drops_.motion({x * scale, y * scale});
}

void GtkHostWindow::drag_data(std::string_view target, std::string_view bytes, int x, int y) {
  if (target != kUriList)
    return;
  const int scale = gtk_widget_get_scale_factor(window_);
  drops_.data(bytes, {x * scale, y * scale});
}

void GtkHostWindow::drag_dropped(bool files, int x, int y) {
  if (!files)
    return;
  const int scale = gtk_widget_get_scale_factor(window_);
  drops_.drop({x * scale, y * scale});
}

void GtkHostWindow::drag_left() {
  drops_.leave();
  if (settle_source_ == 0)
    settle_source_ = g_idle_add(on_drag_settle, this);
}

void GtkHostWindow::drag_settle() {
  settle_source_ = 0;
  drops_.settle();
}

void GtkHostWindow::state_changed(unsigned state) {
  minimized_ = (state & GDK_WINDOW_STATE_ICONIFIED) != 0;
  maximized_ = (state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
  fullscreen_ = (state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
}

void GtkHostWindow::widget_destroyed() {
  if (!alive_)
    return;
  alive_ = false;
  WindowEvent e(WindowEvent::Kind::Destroyed);
  delegate_.on_window_event(label_, e);
  if (on_destroyed)
    on_destroyed();
}

#define REQUIRE_ALIVE                                                                              \
  if (!alive_)                                                                                     \
  return std::unexpected(gone())

WindowResult<void> GtkHostWindow::show() {
  REQUIRE_ALIVE;
  load_pending();
  gtk_widget_show(window_);
  return {};
}
WindowResult<void> GtkHostWindow::hide() {
  REQUIRE_ALIVE;
  gtk_widget_hide(window_);
  return {};
}
WindowResult<void> GtkHostWindow::set_focus() {
  REQUIRE_ALIVE;
  gtk_window_present(GTK_WINDOW(window_));
  return {};
}
WindowResult<void> GtkHostWindow::maximize() {
  REQUIRE_ALIVE;
  gtk_window_maximize(GTK_WINDOW(window_));
  return {};
}
WindowResult<void> GtkHostWindow::unmaximize() {
  REQUIRE_ALIVE;
  gtk_window_unmaximize(GTK_WINDOW(window_));
  return {};
}
WindowResult<void> GtkHostWindow::minimize() {
  REQUIRE_ALIVE;
  gtk_window_iconify(GTK_WINDOW(window_));
  return {};
}
WindowResult<void> GtkHostWindow::unminimize() {
  REQUIRE_ALIVE;
  gtk_window_deiconify(GTK_WINDOW(window_));
  return {};
}
WindowResult<void> GtkHostWindow::close() {
  REQUIRE_ALIVE;
  gtk_window_close(GTK_WINDOW(window_));
  return {};
}
WindowResult<bool> GtkHostWindow::is_visible() const {
  REQUIRE_ALIVE;
  return gtk_widget_get_visible(window_) != FALSE;
}
WindowResult<bool> GtkHostWindow::is_focused() const {
  REQUIRE_ALIVE;
  return gtk_window_is_active(GTK_WINDOW(window_)) != FALSE;
}
WindowResult<bool> GtkHostWindow::is_minimized() const {
  REQUIRE_ALIVE;
  return minimized_;
}
WindowResult<bool> GtkHostWindow::is_maximized() const {
  REQUIRE_ALIVE;
  return gtk_window_is_maximized(GTK_WINDOW(window_)) != FALSE;
}
WindowResult<std::string> GtkHostWindow::title() const {
  REQUIRE_ALIVE;
  const char* t = gtk_window_get_title(GTK_WINDOW(window_));
  return std::string(t != nullptr ? t : "");
}
WindowResult<bool> GtkHostWindow::is_fullscreen() const {
  REQUIRE_ALIVE;
  return fullscreen_;
}
WindowResult<void> GtkHostWindow::set_fullscreen(bool fullscreen) {
  REQUIRE_ALIVE;
  if (fullscreen)
    gtk_window_fullscreen(GTK_WINDOW(window_));
  else
    gtk_window_unfullscreen(GTK_WINDOW(window_));
  return {};
}
WindowResult<bool> GtkHostWindow::is_decorated() const {
  REQUIRE_ALIVE;
  return gtk_window_get_decorated(GTK_WINDOW(window_)) != FALSE;
}
WindowResult<void> GtkHostWindow::set_decorations(bool decorated) {
  REQUIRE_ALIVE;
  gtk_window_set_decorated(GTK_WINDOW(window_), decorated ? TRUE : FALSE);
  return {};
}
WindowResult<std::string> GtkHostWindow::theme() const {
  REQUIRE_ALIVE;
  GtkSettings* settings = gtk_widget_get_settings(window_);
  gboolean prefer_dark = FALSE;
  gchar* theme_name = nullptr;
  g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name",
               &theme_name, nullptr);
  bool dark = prefer_dark != FALSE;
  if (theme_name != nullptr) {
    gchar* lower = g_ascii_strdown(theme_name, -1);
    dark = dark || g_str_has_suffix(lower, "-dark") || g_str_has_suffix(lower, ":dark");
    g_free(lower);
    g_free(theme_name);
  }
  return std::string(dark ? "dark" : "light");
}
WindowResult<PhysicalPosition> GtkHostWindow::cursor_position() const {
  REQUIRE_ALIVE;
  GdkDisplay* display = gtk_widget_get_display(window_);
  GdkSeat* seat = gdk_display_get_default_seat(display);
  GdkDevice* pointer = seat != nullptr ? gdk_seat_get_pointer(seat) : nullptr;
  if (pointer == nullptr)
    return std::unexpected(WindowError(NoPointer{}));
  int x = 0, y = 0;
  gdk_device_get_position(pointer, nullptr, &x, &y);
  const int scale = gtk_widget_get_scale_factor(window_);
  return PhysicalPosition{x * scale, y * scale};
}
WindowResult<double> GtkHostWindow::scale_factor() const {
  REQUIRE_ALIVE;
  return static_cast<double>(gtk_widget_get_scale_factor(window_));
}
WindowResult<PhysicalSize> GtkHostWindow::inner_size() const {
  REQUIRE_ALIVE;
  int width = 0, height = 0;
  gtk_window_get_size(GTK_WINDOW(window_), &width, &height);
  const int scale = gtk_widget_get_scale_factor(window_);
  return PhysicalSize{static_cast<std::uint32_t>(width * scale),
                      static_cast<std::uint32_t>(height * scale)};
}
WindowResult<PhysicalSize> GtkHostWindow::outer_size() const {
  REQUIRE_ALIVE;
  GdkWindow* gdk = gtk_widget_get_window(window_);
  if (gdk == nullptr)
    return inner_size();
  GdkRectangle frame;
  gdk_window_get_frame_extents(gdk, &frame);
  const int scale = gtk_widget_get_scale_factor(window_);
  return PhysicalSize{static_cast<std::uint32_t>(frame.width * scale),
                      static_cast<std::uint32_t>(frame.height * scale)};
}
WindowResult<PhysicalPosition> GtkHostWindow::outer_position() const {
  REQUIRE_ALIVE;
  const int scale = gtk_widget_get_scale_factor(window_);
  GdkWindow* gdk = gtk_widget_get_window(window_);
  if (gdk == nullptr) {
    int x = 0, y = 0;
    gtk_window_get_position(GTK_WINDOW(window_), &x, &y);
    return PhysicalPosition{x * scale, y * scale};
  }
  GdkRectangle frame;
  gdk_window_get_frame_extents(gdk, &frame);
  return PhysicalPosition{frame.x * scale, frame.y * scale};
}
WindowResult<void> GtkHostWindow::set_outer_position(PhysicalPosition position) {
  REQUIRE_ALIVE;
  const int scale = gtk_widget_get_scale_factor(window_);
  gtk_window_move(GTK_WINDOW(window_), position.x / scale, position.y / scale);
  return {};
}
WindowResult<void> GtkHostWindow::set_size(LogicalSize size) {
  REQUIRE_ALIVE;
  gtk_window_resize(GTK_WINDOW(window_), static_cast<int>(std::lround(size.width)),
                    static_cast<int>(std::lround(size.height)));
  return {};
}
WindowResult<std::optional<Monitor>> GtkHostWindow::current_monitor() const {
  REQUIRE_ALIVE;
  GdkDisplay* display = gtk_widget_get_display(window_);
  GdkWindow* gdk = gtk_widget_get_window(window_);
  GdkMonitor* monitor = gdk != nullptr ? gdk_display_get_monitor_at_window(display, gdk)
                                       : gdk_display_get_primary_monitor(display);
  if (monitor == nullptr)
    return std::optional<Monitor>{};
  return std::optional<Monitor>{describe(monitor)};
}
WindowResult<std::vector<Monitor>> GtkHostWindow::available_monitors() const {
  REQUIRE_ALIVE;
  GdkDisplay* display = gtk_widget_get_display(window_);
  std::vector<Monitor> out;
  const int n = gdk_display_get_n_monitors(display);
  for (int i = 0; i < n; ++i)
    out.push_back(describe(gdk_display_get_monitor(display, i)));
  return out;
}

WindowResult<std::optional<Monitor>> GtkHostWindow::primary_monitor() const {
  REQUIRE_ALIVE;
  GdkDisplay* display = gtk_widget_get_display(window_);
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  if (monitor == nullptr && gdk_display_get_n_monitors(display) > 0) {
    monitor = gdk_display_get_monitor(display, 0);
  }
  if (monitor == nullptr)
    return std::optional<Monitor>{};
  return std::optional<Monitor>{describe(monitor)};
}

#undef REQUIRE_ALIVE

} // namespace webview
