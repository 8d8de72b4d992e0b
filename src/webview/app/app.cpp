#include "webview/app/app.hpp"

#include "base/log/log.hpp"
#include "base/log/panic.hpp"
#include "base/runtime/runtime.hpp"
#include "webview/app/app_core.hpp"
#include "webview/app/core_commands.hpp"
#include "webview/app/relaunch.hpp"
#include "webview/bridge/page_message.hpp"
#include "webview/events/event_commands.hpp"

#include <nlohmann/json.hpp>

namespace webview {
namespace {

constexpr std::string_view kLogTarget = "webview::app";
constexpr std::size_t kDefaultTaskThreads = 4;

} // namespace

// --- AppCore ---

AppCore::AppCore(Context context, std::unique_ptr<Host> host, std::unique_ptr<StateRegistry> states,
                 std::vector<std::unique_ptr<Plugin>> plugins, InvokeHandler invoke_handler,
                 SetupHook setup, std::shared_ptr<Executor> executor)
    : context_(std::move(context)), host_(std::move(host)), states_(std::move(states)),
      plugins_(std::move(plugins)), invoke_handler_(std::move(invoke_handler)),
      setup_(std::move(setup)), executor_(std::move(executor)),
      channel_(std::make_shared<PageChannel>(host_.get())) {
  if (context_.assets) {
    std::string policy = context_.config.security.csp;
    assets_ = std::make_unique<AssetServer>(*context_.assets, std::move(policy));
  }
}

void PageChannel::post(const std::string& label, std::string message) {
  std::shared_lock lock(mutex_);
  if (host_ != nullptr)
    host_->post_to_page(label, std::move(message));
}

void PageChannel::close() {
  std::unique_lock lock(mutex_);
  host_ = nullptr;
}

AppCore::~AppCore() {
  channel_->close();
}

void AppCore::shutdown() {
  if (owned_runtime_)
    owned_runtime_->shutdown();
}

int AppCore::run(RunCallback on_event) {
  AppHandle handle(shared_from_this());
  main_thread_ = std::this_thread::get_id();
  for (const auto& plugin : plugins_) {
    if (auto r = plugin->initialize(handle); !r) {
      base::panic("failed to initialise plugin " + std::string(plugin->name()) + ": " + r.error());
    }
  }
  if (auto r = host_->create_windows(context_.config.windows, context_.default_window_icon, *this);
      !r) {
    base::panic("failed to create the application windows: " + r.error());
  }
  if (context_.assets)
    context_.assets->setup();
  if (setup_) {
    host_->run_on_main([this, handle] {
      if (auto r = setup_(handle); !r)
        base::panic("the setup hook failed: " + r.error());
    });
  }
  const int code = host_->run();
  if (!exited_) {
    exited_ = true;
    if (on_event)
      on_event(handle, RunEvent::Exit);
    for (const auto& plugin : plugins_)
      plugin->on_exit(handle);
  }
  if (restart_)
    relaunch_self();
  return code;
}

void AppCore::on_invoke(const Caller& caller, InvokeRequest request) {
  Reply reply([channel = channel_, label = caller.webview_label](
                  std::string message) { channel->post(label, std::move(message)); },
              request.id, request.command);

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
                    inv = std::move(invocation)]() mutable { handler(app, std::move(inv)); });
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
    serve_event_command(*this, std::move(invocation));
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
  events_.clear(webview_label);
}

void AppCore::on_window_event(std::string_view label, WindowEvent& event) {
  if (const auto it = window_handlers_.find(label); it != window_handlers_.end()) {
    // Handlers may add handlers; iterate over a copy.
    const auto handlers = it->second;
    for (const auto& handler : handlers)
      handler(event);
  }
  if (event.kind() == WindowEvent::Kind::Destroyed)
    events_.clear(label);
}

void AppCore::add_window_handler(std::string_view label, WindowEventHandler handler) {
  window_handlers_[std::string(label)].push_back(std::move(handler));
}

std::expected<void, std::string> AppCore::emit(const std::optional<std::string>& to,
                                               std::string_view event,
                                               std::string_view payload_json) {
  if (!valid_event_name(event))
    return std::unexpected("invalid event name '" + std::string(event) + "'");
  if (!nlohmann::json::accept(payload_json)) {
    return std::unexpected("the payload of event '" + std::string(event) + "' is not JSON");
  }
  for (auto& delivery : events_.receivers(event, to)) {
    host_->post_to_page(delivery.webview_label,
                        event_message(event, delivery.listeners, payload_json));
  }
  return {};
}

// --- AppHandle ---

const Context& AppHandle::context() const {
  return core_->context();
}
Window* AppHandle::window(std::string_view label) const {
  return core_->host().window(label);
}
std::vector<std::string> AppHandle::window_labels() const {
  return core_->host().window_labels();
}
void AppHandle::on_window_event(std::string_view label, WindowEventHandler handler) const {
  core_->add_window_handler(label, std::move(handler));
}
std::expected<void, std::string> AppHandle::emit(std::string_view event,
                                                 std::string_view payload_json) const {
  return core_->emit(std::nullopt, event, payload_json);
}
std::expected<void, std::string> AppHandle::emit_to(std::string_view label, std::string_view event,
                                                    std::string_view payload_json) const {
  return core_->emit(std::string(label), event, payload_json);
}
void AppHandle::run_on_main_thread(std::function<void()> task) const {
  core_->host().run_on_main(std::move(task));
}
bool AppHandle::on_main_thread() const {
  return core_->on_main_thread();
}
Executor& AppHandle::executor() const {
  return core_->executor();
}
void AppHandle::exit(int code) const {
  auto core = core_;
  core->host().run_on_main([core, code] { core->host().exit(code); });
}
void AppHandle::restart() const {
  core_->request_restart();
  exit(0);
}
StateRegistry& AppHandle::states() const {
  return core_->states();
}

// --- App ---

App::~App() {
  if (core_)
    core_->shutdown();
}

int App::run(RunCallback on_event) {
  return core_->run(std::move(on_event));
}

// --- Builder ---

Builder::Builder() : states_(std::make_unique<StateRegistry>()) {}
Builder::~Builder() = default;
Builder::Builder(Builder&&) noexcept = default;
Builder& Builder::operator=(Builder&&) noexcept = default;

Builder& Builder::plugin(std::unique_ptr<Plugin> plugin) {
  plugins_.push_back(std::move(plugin));
  return *this;
}
Builder& Builder::invoke_handler(InvokeHandler handler) {
  invoke_handler_ = std::move(handler);
  return *this;
}
Builder& Builder::setup(SetupHook hook) {
  setup_ = std::move(hook);
  return *this;
}
Builder& Builder::executor(std::shared_ptr<Executor> executor) {
  executor_ = std::move(executor);
  return *this;
}

std::expected<App, std::string> Builder::build(Context context, std::unique_ptr<Host> host) {
  if (!host)
    return std::unexpected(std::string("no host to run the application on"));
  for (std::size_t i = 0; i < plugins_.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      if (plugins_[i]->name() == plugins_[j]->name()) {
        return std::unexpected("plugin " + std::string(plugins_[i]->name()) + " added twice");
      }
    }
  }
  std::shared_ptr<base::runtime::Runtime> owned_runtime;
  if (!executor_) {
    base::runtime::RuntimeOptions options;
    options.task_threads = kDefaultTaskThreads;
    owned_runtime = std::make_shared<base::runtime::Runtime>(options);
    executor_ = std::make_shared<RuntimeExecutor>(owned_runtime);
  }
  base::log::debug(kLogTarget, "building the application with {} plugins", plugins_.size());
  auto core = std::make_shared<AppCore>(std::move(context), std::move(host), std::move(states_),
                                        std::move(plugins_), std::move(invoke_handler_),
                                        std::move(setup_), std::move(executor_));
  core->own_runtime(std::move(owned_runtime));
  states_ = std::make_unique<StateRegistry>();
  return App(std::move(core));
}

} // namespace webview
