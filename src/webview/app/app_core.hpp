// The application's shared core behind App and AppHandle: it owns the host, the state, the
// plugins and the event listeners, and routes every bridge call.
#pragma once

#include "webview/app/app.hpp"
#include "webview/app/page_channel.hpp"
#include "webview/events/event_hub.hpp"
#include "webview/menu/menu_registry.hpp"
#include "webview/tray/tray_icon.hpp"

#include <atomic>
#include <map>
#include <thread>

namespace webview {

class AppCore final : public HostDelegate, public std::enable_shared_from_this<AppCore> {
public:
  AppCore(Context context, std::unique_ptr<Host> host, std::unique_ptr<StateRegistry> states,
          std::vector<std::unique_ptr<Plugin>> plugins, InvokeHandler invoke_handler,
          SetupHook setup, std::shared_ptr<Executor> executor);

  ~AppCore() override;

  int run(RunCallback on_event);
  // Waits for the running commands of the application's own runtime and stops it.
  void shutdown();
  // Ends the host's windows and queued work on this thread, the main one. The core and the host
  // object may live on in handles held elsewhere; they show and run nothing more.
  void close_host();
  void own_runtime(std::shared_ptr<base::runtime::Runtime> runtime) {
    owned_runtime_ = std::move(runtime);
  }

  // HostDelegate
  void on_invoke(const Caller& caller, InvokeRequest request) override;
  std::expected<AssetResponse, AssetNotFound> on_asset_request(std::string_view path) override;
  void on_page_load(std::string_view webview_label) override;
  void on_first_page_shown() override;
  void on_window_event(std::string_view label, WindowEvent& event) override;

  const Context& context() const { return context_; }
  Host& host() { return *host_; }
  StateRegistry& states() { return *states_; }
  Executor& executor() { return *executor_; }
  EventHub& events() { return events_; }
  ResourceTable& resources() { return resources_; }
  MenuRegistry& menus() { return menus_; }
  TrayIcons& trays() { return *trays_; }
  Plugin* plugin(std::string_view name) const;
  void add_window_handler(std::string_view label, WindowEventHandler handler);
  // Main thread.
  void after_first_page_shown(std::function<void()> task);
  void request_restart() { restart_ = true; }
  bool on_main_thread() const { return std::this_thread::get_id() == main_thread_.load(); }

private:
  void route_plugin(Invocation invocation);

  Context context_;
  std::unique_ptr<Host> host_;
  std::unique_ptr<StateRegistry> states_;
  std::vector<std::unique_ptr<Plugin>> plugins_;
  InvokeHandler invoke_handler_;
  SetupHook setup_;
  std::shared_ptr<Executor> executor_;
  std::shared_ptr<base::runtime::Runtime> owned_runtime_;
  std::shared_ptr<PageChannel> channel_;
  // The host while it lives, for work posted to the main loop from outside the core.
  std::shared_ptr<std::atomic<Host*>> main_loop_;
  std::unique_ptr<AssetServer> assets_;
  EventHub events_;
  ResourceTable resources_;
  MenuRegistry menus_;
  std::unique_ptr<TrayIcons> trays_;
  std::map<std::string, std::vector<WindowEventHandler>, std::less<>> window_handlers_;
  bool first_page_shown_ = false;
  std::vector<std::function<void()>> after_first_page_;
  std::atomic<bool> restart_{false};
  std::atomic<std::thread::id> main_thread_{};
  bool exited_ = false;
};

} // namespace webview
