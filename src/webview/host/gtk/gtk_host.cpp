#include "webview/host/gtk/gtk_host.hpp"

#include "base/log/log.hpp"
#include "webview/bridge/bridge_script.hpp"
#include "webview/host/gtk/gtk_dialogs.hpp"
#include "webview/host/gtk/gtk_menus.hpp"
#include "webview/host/gtk/gtk_window.hpp"
#include "webview/host/start_stages.hpp"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <libsoup/soup.h>

#include <csignal>
#include <webkit2/webkit2.h>

#include <cstdlib>
#include <fmt/format.h>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>

namespace webview {
namespace {

constexpr guint kHiddenPagesFallbackMs = 3000;
constexpr std::string_view kLogTarget = "webview::host";

class GtkHost final : public Host {
public:
  explicit GtkHost(GtkHostOptions options) : options_(std::move(options)) {}
  ~GtkHost() override { close(); }

  std::expected<void, HostError> create_windows(const std::vector<WindowConfig>& windows,
                                                const RgbaImage& default_icon,
                                                HostDelegate& delegate) override;

  Window* window(std::string_view label) override {
    const auto it = windows_.find(label);
    return it == windows_.end() ? nullptr : it->second.get();
  }

  std::vector<std::string> window_labels() const override { return order_; }

  void post_to_page(std::string_view webview_label, std::string message) override;
  void run_on_main(std::function<void()> task) override;

  int run() override {
    running_ = true;
    // A termination request (a log-out, `kill`) ends the loop as an exit does, so that the
    // exit-time work runs, and leaves a record of why the program ended.
    const guint terminate = g_unix_signal_add(
        SIGTERM,
        [](gpointer self) -> gboolean {
          base::log::info(kLogTarget, "Received SIGTERM; exiting");
          static_cast<GtkHost*>(self)->exit(0);
          return G_SOURCE_CONTINUE;
        },
        this);
    gtk_main();
    g_source_remove(terminate);
    running_ = false;
    drop_main_tasks();
    return exit_code_;
  }

  void exit(int code) override {
    exit_code_ = code;
    if (running_)
      gtk_main_quit();
  }

  void close() override {
    if (closed_)
      return;
    closed_ = true;
    drop_main_tasks();
    *self_ = nullptr;
    for (auto& [label, window] : windows_)
      window->destroy_silently();
    windows_.clear();
    order_.clear();
    if (context_ != nullptr)
      g_object_unref(context_);
    context_ = nullptr;
  }

  NativeMenus* native_menus() override { return menus_.get(); }
  NativeDialogs* native_dialogs() override { return dialogs_.get(); }

private:
  static void on_scheme_request(WebKitURISchemeRequest* request, gpointer self);
  static void on_automation_started(WebKitWebContext* context, WebKitAutomationSession* session,
                                    gpointer self);
  static WebKitWebView* on_automation_web_view(WebKitAutomationSession* session, gpointer self);

  void serve(WebKitURISchemeRequest* request);
  void load_hidden_pages();
  void refuse(std::string_view url);
  void flush_outbox();
  void drop_main_tasks();
  void destroyed(const std::string& label);
  // Runs `task` on the main loop, after `delay_ms` and at `priority`, if this host still exists
  // by then. Any thread may call it.
  void later(gint priority, guint delay_ms, std::function<void(GtkHost&)> task);

  GtkHostOptions options_;
  std::unique_ptr<NativeMenus> menus_ = make_gtk_native_menus();
  std::unique_ptr<NativeDialogs> dialogs_ = make_gtk_dialogs();
  HostDelegate* delegate_ = nullptr;
  WebKitWebContext* context_ = nullptr;
  std::map<std::string, std::unique_ptr<GtkHostWindow>, std::less<>> windows_;
  std::vector<std::string> order_;
  bool running_ = false;
  bool closed_ = false;
  int exit_code_ = 0;
  std::mutex outbox_mutex_;
  std::vector<std::pair<std::string, std::string>> outbox_;
  bool flush_scheduled_ = false;
  bool first_page_shown_ = false;
  // The main-loop sources of run_on_main tasks not run yet, dropped when the loop ends.
  std::mutex main_tasks_mutex_;
  std::set<guint> main_tasks_;
  bool main_tasks_closed_ = false;
  // Queued main-loop work reaches the host through this; it is cleared when the host goes.
  std::shared_ptr<GtkHost*> self_ = std::make_shared<GtkHost*>(this);
};

std::expected<void, HostError> GtkHost::create_windows(const std::vector<WindowConfig>& windows,
                                                       const RgbaImage& default_icon,
                                                       HostDelegate& delegate) {
  delegate_ = &delegate;
  if (default_icon.width > 0 &&
      default_icon.rgba.size() == std::size_t{default_icon.width} * default_icon.height * 4) {
    GdkPixbuf* icon = gdk_pixbuf_new_from_data(
        default_icon.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(default_icon.width),
        static_cast<int>(default_icon.height), static_cast<int>(default_icon.width * 4), nullptr,
        nullptr);
    gtk_window_set_default_icon(icon);
    g_object_unref(icon);
  }

  context_ = webkit_web_context_new();
  const std::string scheme(kAppScheme);
  webkit_web_context_register_uri_scheme(context_, scheme.c_str(), &GtkHost::on_scheme_request,
                                         this, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
  if (options_.allow_automation) {
    webkit_web_context_set_automation_allowed(context_, TRUE);
    g_signal_connect(context_, "automation-started", G_CALLBACK(&GtkHost::on_automation_started),
                     this);
  }

  note_start_stage("host", "web context made");
  bool has_visible = false;
  for (const auto& config : windows) {
    if (!config.create)
      continue;
    if (windows_.contains(config.label)) {
      return std::unexpected(DuplicateWindowLabel{config.label});
    }
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    const std::string channel(kBridgeChannel);
    webkit_user_content_manager_register_script_message_handler(content, channel.c_str());
    const std::string script = bridge_script(config.label, config.label);
    WebKitUserScript* user_script =
        webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, user_script);
    webkit_user_script_unref(user_script);
    if (const auto page = options_.page_scripts.find(config.label);
        page != options_.page_scripts.end()) {
      WebKitUserScript* page_script =
          webkit_user_script_new(page->second.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                 WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
      webkit_user_content_manager_add_script(content, page_script);
      webkit_user_script_unref(page_script);
    }

    auto window = std::make_unique<GtkHostWindow>(config, context_, content, delegate,
                                                  options_.allow_automation);
    g_object_unref(content);
    note_start_stage(config.label, "view made");
    GtkHostWindow* raw = window.get();
    if (const auto colour = options_.backgrounds.find(config.label);
        colour != options_.backgrounds.end())
      raw->set_background(colour->second);
    raw->on_destroyed = [this, label = config.label] { destroyed(label); };
    raw->on_page_painted = options_.on_page_painted;
    raw->on_first_mapped = options_.on_window_mapped;
    raw->on_navigation_refused = [self = self_](std::string_view url) {
      if (GtkHost* host = *self)
        host->refuse(url);
    };
    windows_.emplace(config.label, std::move(window));
    order_.push_back(config.label);

    const std::string_view separator = config.url.starts_with("/") ? "" : "/";
    std::string url = fmt::format("{}{}{}", kAppOrigin, separator, config.url);
    if (config.visible) {
      raw->on_page_shown = [this] { load_hidden_pages(); };
      // A page that never reports its first screen (a script that failed, a page without the
      // bridge call) still lets the hidden windows load, a while after it has loaded.
      raw->on_first_load = [this] {
        later(G_PRIORITY_DEFAULT, kHiddenPagesFallbackMs,
              [](GtkHost& host) { host.load_hidden_pages(); });
      };
      // The load goes first: the web process starts while the window is realised and mapped.
      raw->load(url);
      note_start_stage(config.label, "load asked");
      raw->show_at_start();
      note_start_stage(config.label, "shown");
      has_visible = true;
    } else {
      raw->defer_load(std::move(url));
    }
  }
  // Hidden windows load once a visible one has painted its first screen (or when shown); with
  // nothing visible there is nothing to wait for.
  if (!has_visible)
    load_hidden_pages();
  return {};
}

void GtkHost::destroyed(const std::string& label) {
  // The window's widgets are gone; drop our record after the signal returns.
  later(G_PRIORITY_DEFAULT, 0, [label](GtkHost& host) {
    host.windows_.erase(label);
    std::erase(host.order_, label);
    if (host.windows_.empty())
      host.exit(0);
  });
}

void GtkHost::later(gint priority, guint delay_ms, std::function<void(GtkHost&)> task) {
  struct Queued {
    std::shared_ptr<GtkHost*> host;
    std::function<void(GtkHost&)> task;
  };
  const GSourceFunc run = [](gpointer data) -> gboolean {
    auto* queued = static_cast<Queued*>(data);
    if (GtkHost* host = *queued->host)
      queued->task(*host);
    return G_SOURCE_REMOVE;
  };
  const GDestroyNotify drop = [](gpointer data) { delete static_cast<Queued*>(data); };
  auto* queued = new Queued{self_, std::move(task)};
  if (delay_ms == 0)
    g_idle_add_full(priority, run, queued, drop);
  else
    g_timeout_add_full(priority, delay_ms, run, queued, drop);
}

void GtkHost::on_scheme_request(WebKitURISchemeRequest* request, gpointer self) {
  static_cast<GtkHost*>(self)->serve(request);
}

void GtkHost::serve(WebKitURISchemeRequest* request) {
  const std::string_view uri = webkit_uri_scheme_request_get_uri(request);
  const char* path = webkit_uri_scheme_request_get_path(request);
  // A page's document, not each of its files, marks a stage of the start.
  const bool document =
      path == nullptr || g_str_has_suffix(path, ".html") || g_str_equal(path, "/");
  if (document)
    note_start_stage("host", fmt::format("first request of {}", path != nullptr ? path : "/"));
  auto response = is_app_url(uri) && delegate_ != nullptr
                      ? delegate_->on_asset_request(path != nullptr ? path : "/")
                      : std::unexpected(AssetNotFound{std::string(uri)});
  if (!response) {
    GError* error =
        g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "%s", response.error().message().c_str());
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  auto* body = new std::string(std::move(response->body));
  GBytes* bytes = g_bytes_new_with_free_func(
      body->data(), body->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, body);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* reply =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  webkit_uri_scheme_response_set_status(reply, 200, nullptr);
  webkit_uri_scheme_response_set_content_type(reply, response->mime_type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", response->mime_type.c_str());
  for (const auto& [name, value] : response->headers) {
    soup_message_headers_append(headers, name.c_str(), value.c_str());
  }
  webkit_uri_scheme_response_set_http_headers(reply, headers);
  webkit_uri_scheme_request_finish_with_response(request, reply);
  if (document)
    note_start_stage("host", fmt::format("first answer to {}", path != nullptr ? path : "/"));
  g_object_unref(reply);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

void GtkHost::refuse(std::string_view url) {
  if (options_.on_navigation_refused)
    options_.on_navigation_refused(url);
}

void GtkHost::on_automation_started(WebKitWebContext*, WebKitAutomationSession* session,
                                    gpointer self) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, "webview");
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(&GtkHost::on_automation_web_view), self);
}

WebKitWebView* GtkHost::on_automation_web_view(WebKitAutomationSession*, gpointer self) {
  // The driver works on the application's windows as they are: it gets the first one.
  auto* host = static_cast<GtkHost*>(self);
  if (host->order_.empty())
    return nullptr;
  return host->windows_.at(host->order_.front())->view();
}

void GtkHost::post_to_page(std::string_view webview_label, std::string message) {
  {
    std::lock_guard lock(outbox_mutex_);
    outbox_.emplace_back(std::string(webview_label), std::move(message));
    if (flush_scheduled_)
      return;
    flush_scheduled_ = true;
  }
  // Answers and events go ahead of the loop's ordinary work: a page waiting on an answer is
  // the latency the user feels. Whatever has queued up by then goes to each page in one call.
  later(G_PRIORITY_HIGH, 0, [](GtkHost& host) { host.flush_outbox(); });
}

void GtkHost::flush_outbox() {
  std::vector<std::pair<std::string, std::string>> pending;
  {
    std::lock_guard lock(outbox_mutex_);
    pending.swap(outbox_);
    flush_scheduled_ = false;
  }
  std::map<std::string, std::vector<std::string>, std::less<>> by_page;
  for (auto& [label, message] : pending)
    by_page[label].push_back(std::move(message));
  for (const auto& [label, messages] : by_page) {
    if (auto it = windows_.find(label); it != windows_.end())
      it->second->deliver(messages);
  }
}

void GtkHost::load_hidden_pages() {
  for (auto& [label, window] : windows_)
    window->load_pending();
  if (!first_page_shown_ && delegate_ != nullptr) {
    first_page_shown_ = true;
    delegate_->on_first_page_shown();
  }
}

void GtkHost::run_on_main(std::function<void()> task) {
  struct Queued {
    GtkHost* host;
    guint source = 0;
    std::function<void()> task;
  };
  std::unique_lock lock(main_tasks_mutex_);
  if (main_tasks_closed_) {
    lock.unlock();
    return; // `task` is dropped after the lock is released: what it holds may run code as it goes
  }
  auto* queued = new Queued{this, 0, std::move(task)};
  // The source runs on the main thread once the lock is released, so its id is recorded first.
  queued->source = g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        auto* queued = static_cast<Queued*>(data);
        {
          std::lock_guard lock(queued->host->main_tasks_mutex_);
          queued->host->main_tasks_.erase(queued->source);
        }
        queued->task();
        return G_SOURCE_REMOVE;
      },
      queued, [](gpointer data) { delete static_cast<Queued*>(data); });
  main_tasks_.insert(queued->source);
}

void GtkHost::drop_main_tasks() {
  std::set<guint> pending;
  {
    std::lock_guard lock(main_tasks_mutex_);
    main_tasks_closed_ = true;
    pending.swap(main_tasks_);
  }
  // Removing a source destroys its task, which wakes a thread waiting on its answer.
  for (const guint source : pending)
    g_source_remove(source);
}

} // namespace

std::expected<std::unique_ptr<Host>, HostError> make_gtk_host(GtkHostOptions options) {
  start_stage_clock();
  if (!gtk_init_check(nullptr, nullptr)) {
    // What GTK tried to reach, from the variables it reads.
    auto variable = [](const char* name) -> std::string {
      const char* value = std::getenv(name);
      return value != nullptr ? value : "";
    };
    return std::unexpected(NoDisplay{variable("DISPLAY"), variable("WAYLAND_DISPLAY")});
  }
  note_start_stage("host", "GTK ready");
  return std::make_unique<GtkHost>(std::move(options));
}

} // namespace webview
