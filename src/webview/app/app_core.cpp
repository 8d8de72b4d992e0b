#include "webview/app/app_core.hpp"

#include "base/log/log.hpp"
#include "base/log/panic.hpp"
#include "base/runtime/runtime.hpp"
#include "platform/os_error.hpp"
#include "platform/process/relaunch.hpp"
#include "platform/process/self_process.hpp"
#include "webview/app/core_commands.hpp"
#include "webview/bridge/page_message.hpp"
#include "webview/events/event_commands.hpp"
#include "webview/events/window_drag_events.hpp"
#include "webview/host/start_stages.hpp"

#include <exception>
#include <string>
#include <utility>

namespace webview {
namespace {

constexpr std::string_view kLogTarget = "webview::app";

void fail_escaped_call(std::string_view command, std::string_view what, const Reply& reply) {
  base::log::error(kLogTarget, "command {} failed unexpectedly: {}", command, what);
  reply.reject_text("Command " + std::string(command) +
                    " failed unexpectedly: " + std::string(what));
}

} // namespace

AppCore::AppCore(Context context, std::unique_ptr<Host> host, std::unique_ptr<StateRegistry> states,
                 std::vector<std::unique_ptr<Plugin>> plugins, InvokeHandler invoke_handler,
                 SetupHook setup, std::shared_ptr<Executor> executor)
    : context_(std::move(context)), host_(std::move(host)), states_(std::move(states)),
      plugins_(std::move(plugins)), invoke_handler_(std::move(invoke_handler)),
      setup_(std::move(setup)), executor_(std::move(executor)),
      channel_(std::make_shared<PageChannel>(host_.get())),
      main_loop_(std::make_shared<std::atomic<Host*>>(host_.get())), events_(*host_) {
  trays_ = std::make_unique<TrayIcons>(
      host_->native_menus(),
      [loop = main_loop_](std::function<void()> task) {
        // Icons held past the application's end change nothing any more.
        if (Host* host = loop->load())
          host->run_on_main(std::move(task));
      },
      menus_, context_.config.identifier);
  if (context_.assets) {
    std::string policy = context_.config.security.csp;
    assets_ = std::make_unique<AssetServer>(*context_.assets, std::move(policy));
  }
}

AppCore::~AppCore() {
  main_loop_->store(nullptr);
  channel_->close();
}

void AppCore::shutdown() {
  if (owned_runtime_)
    owned_runtime_->shutdown();
}

void AppCore::close_host() {
  main_loop_->store(nullptr);
  channel_->close();
  host_->close();
}

int AppCore::run(RunCallback on_event) {
  AppHandle handle(shared_from_this());
  main_thread_ = std::this_thread::get_id();
  // Noted while the path still names the running program: a self-update may replace it.
  (void)platform::own_executable();
  for (const auto& plugin : plugins_) {
    if (auto r = plugin->initialize(handle); !r) {
      base::panic("failed to initialise plugin " + std::string(plugin->name()) + ": " +
                  r.error().message());
    }
  }
  note_start_stage("app", "plugins ready");
  if (auto r = host_->create_windows(context_.config.windows, context_.default_window_icon, *this);
      !r) {
    base::panic("failed to create the application windows: " + r.error().message());
  }
  note_start_stage("app", "windows created");
  for (const auto& plugin : plugins_)
    plugin->windows_created(handle);
  if (context_.assets)
    context_.assets->setup();
  if (setup_) {
    host_->run_on_main([this, handle] {
      note_start_stage("app", "setup begun");
      if (auto r = setup_(handle); !r)
        base::panic("the setup hook failed: " + r.error().message());
      note_start_stage("app", "setup done");
    });
  }
  const int code = host_->run();
  if (!exited_) {
    exited_ = true;
    if (on_event)
      on_event(handle, RunEvent::Exit);
    for (const auto& plugin : plugins_)
      plugin->on_exit(handle);
    trays_->remove_all();
    resources_.close_all();
    // Handlers that plugins and commands leave with the core mostly hold the application's
    // handle, and with it the core: dropped here, the core ends with its last outside handle
    // instead of living on in a cycle with them.
    window_handlers_.clear();
    after_first_page_.clear();
    menus_.clear();
  }
  if (restart_) {
    const auto error = platform::relaunch_self();
    base::log::error(kLogTarget, "restart failed: {}", platform::os_error_text(error));
  }
  return code;
}

void AppCore::on_invoke(const Caller& caller, InvokeRequest request) {
  Reply reply([channel = channel_, label = caller.webview_label, id = request.id](
                  bool ok, std::string json) { channel->post(label, reply_message(id, ok, json)); },
              request.command);

  const acl::CallerIdentity identity{caller.window_label, caller.webview_label, caller.local,
                                     caller.url};
  acl::CommandAuthority::Decision decision;
  if (context_.authority) {
    decision = context_.authority->decide(request.command, identity);
  } else {
    // Without an allow-list only the application's own pages reach its own commands.
    decision.allowed = caller.local && !request.command.starts_with("plugin:");
  }
  if (!decision.allowed) {
    reply.reject_text(acl::refusal_message(request.command));
    return;
  }

  Invocation invocation{std::move(request.command), std::move(request.args_json), caller,
                        std::move(decision.grants), std::move(reply)};
  if (invocation.command.starts_with("plugin:")) {
    route_plugin(std::move(invocation));
    return;
  }
  if (!invoke_handler_) {
    invocation.reply.reject_text(unknown_command_message(invocation.command));
    return;
  }
  executor_->spawn([handler = invoke_handler_, app = AppHandle(shared_from_this()),
                    inv = std::move(invocation)]() mutable {
    // An exception out of a handler would end the worker and the program: the call fails.
    const Reply reply = inv.reply;
    const std::string command = inv.command;
    try {
      handler(app, std::move(inv));
    } catch (const std::exception& e) {
      fail_escaped_call(command, e.what(), reply);
    } catch (...) {
      fail_escaped_call(command, "unknown exception", reply);
    }
  });
}

void AppCore::route_plugin(Invocation invocation) {
  std::string_view rest = std::string_view(invocation.command).substr(7);
  const auto bar = rest.find('|');
  if (bar == std::string_view::npos) {
    invocation.reply.reject_text(unknown_command_message(invocation.command));
    return;
  }
  const std::string module(rest.substr(0, bar));
  invocation.command = std::string(rest.substr(bar + 1));
  if (module == "event") {
    serve_event_command(events_, std::move(invocation));
    return;
  }
  if (module == "app") {
    serve_app_command(AppHandle(shared_from_this()), std::move(invocation));
    return;
  }
  if (module == "window") {
    serve_window_command(AppHandle(shared_from_this()), std::move(invocation));
    return;
  }
  if (module == "webview") {
    serve_webview_command(AppHandle(shared_from_this()), std::move(invocation));
    return;
  }
  for (const auto& plugin : plugins_) {
    if (plugin->name() == module) {
      plugin->invoke(AppHandle(shared_from_this()), std::move(invocation));
      return;
    }
  }
  invocation.reply.reject_text(unknown_command_message(invocation.reply.command()));
}

std::expected<AssetResponse, AssetNotFound> AppCore::on_asset_request(std::string_view path) {
  if (!assets_)
    return std::unexpected(AssetNotFound{std::string(path)});
  return assets_->serve(path);
}

void AppCore::on_page_load(std::string_view webview_label) {
  events_.listeners().clear(webview_label);
}

void AppCore::on_window_event(std::string_view label, WindowEvent& event) {
  if (const auto it = window_handlers_.find(label); it != window_handlers_.end()) {
    // Handlers may add handlers; iterate over a copy.
    const auto handlers = it->second;
    for (const auto& handler : handlers)
      handler(event);
  }
  if (event.kind() == WindowEvent::Kind::Destroyed)
    events_.listeners().clear(label);
  if (const auto page_event = drag_page_event(event)) {
    if (auto sent = events_.emit_json(std::string(label), page_event->name, page_event->payload);
        !sent)
      base::log::warn("webview", "file drag not sent to '{}': {}", label, sent.error().message());
  }
}

void AppCore::on_first_page_shown() {
  if (first_page_shown_)
    return;
  first_page_shown_ = true;
  for (auto& task : std::exchange(after_first_page_, {}))
    task();
}

void AppCore::after_first_page_shown(std::function<void()> task) {
  if (first_page_shown_) {
    task();
    return;
  }
  after_first_page_.push_back(std::move(task));
}

Plugin* AppCore::plugin(std::string_view name) const {
  for (const auto& plugin : plugins_) {
    if (plugin->name() == name)
      return plugin.get();
  }
  return nullptr;
}

void AppCore::add_window_handler(std::string_view label, WindowEventHandler handler) {
  window_handlers_[std::string(label)].push_back(std::move(handler));
}

} // namespace webview
