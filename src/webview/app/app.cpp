#include "webview/app/app.hpp"

#include <algorithm>

#include "base/log/log.hpp"
#include "base/runtime/runtime.hpp"
#include "webview/app/app_core.hpp"

namespace webview {
namespace {

constexpr std::string_view kLogTarget = "webview::app";
constexpr std::size_t kDefaultTaskThreads = 4;

} // namespace

// --- AppHandle ---

const Context& AppHandle::context() const {
  return core_->context();
}
ResourceTable& AppHandle::resources() const {
  return core_->resources();
}
MenuRegistry& AppHandle::menus() const {
  return core_->menus();
}
TrayIcons& AppHandle::trays() const {
  return core_->trays();
}
NativeMenus* AppHandle::native_menus() const {
  return core_->host().native_menus();
}
NativeDialogs* AppHandle::native_dialogs() const {
  return core_->host().native_dialogs();
}
Plugin* AppHandle::plugin(std::string_view name) const {
  return core_->plugin(name);
}
void AppHandle::post_to_page(std::string_view webview_label, std::string message) const {
  core_->host().post_to_page(webview_label, std::move(message));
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
void AppHandle::after_first_page_shown(std::function<void()> task) const {
  if (core_->on_main_thread()) {
    core_->after_first_page_shown(std::move(task));
    return;
  }
  core_->host().run_on_main(
      [core = core_, task = std::move(task)]() mutable { core->after_first_page_shown(task); });
}
std::expected<void, EmitError> AppHandle::emit(std::string_view event,
                                               std::string_view payload_json) const {
  return core_->events().emit(std::nullopt, event, payload_json);
}
std::expected<void, EmitError> AppHandle::emit_to(std::string_view label, std::string_view event,
                                                  std::string_view payload_json) const {
  return core_->events().emit(std::string(label), event, payload_json);
}
bool AppHandle::page_listens(std::string_view webview_label, std::string_view event) const {
  const auto deliveries = core_->events().listeners().receivers(event, std::nullopt);
  return std::ranges::any_of(deliveries, [&](const EventRegistry::Delivery& delivery) {
    return delivery.webview_label == webview_label && !delivery.listeners.empty();
  });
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
  // Weakly: an exit asked after the loop has ended stays in the host's queue, which the core
  // owns, and would keep the core alive from there.
  core_->host().run_on_main([core = std::weak_ptr(core_), code] {
    if (auto alive = core.lock())
      alive->host().exit(code);
  });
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
  if (!core_)
    return;
  core_->shutdown();
  // Handles to the application may outlive it on other threads (a task still running, a timer's
  // thread): the last of them would end the host wherever it is let go.
  core_->close_host();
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

std::expected<App, BuildError> Builder::build(Context context, std::unique_ptr<Host> host) {
  if (!host)
    return std::unexpected(NoHost{});
  for (std::size_t i = 0; i < plugins_.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      if (plugins_[i]->name() == plugins_[j]->name()) {
        return std::unexpected(PluginAddedTwice{std::string(plugins_[i]->name())});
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
