// The application: a builder that collects plugins, managed state, the invoke handler and the
// setup hook; the run sequence over a host; and the handle that commands and plugins use.
#pragma once

#include "webview/app/config.hpp"
#include "webview/app/executor.hpp"
#include "webview/app/main_thread_answer.hpp"
#include "webview/app/plugin.hpp"
#include "webview/app/startup_error.hpp"
#include "webview/app/state_registry.hpp"
#include "webview/bridge/invocation.hpp"
#include "webview/events/emit_error.hpp"
#include "webview/host/host.hpp"
#include "webview/resources/resource_table.hpp"

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace webview {

class AppCore;
class MenuRegistry;
class NativeDialogs;
class NativeMenus;
class TrayIcons;

enum class RunEvent { Exit };

// The main loop ended before it ran a task handed to it from another thread.
struct MainLoopEnded {
  std::string message() const { return "the application's main loop has ended"; }
};

using WindowEventHandler = std::function<void(WindowEvent&)>;

class AppHandle {
public:
  explicit AppHandle(std::shared_ptr<AppCore> core) : core_(std::move(core)) {}

  template <typename T> T& state() const { return states().template get<T>(); }
  template <typename T> T* try_state() const { return states().template try_get<T>(); }
  template <typename T> void manage(T value) const {
    states().manage(std::make_shared<T>(std::move(value)));
  }

  const Context& context() const;
  // Native objects that pages hold by id.
  ResourceTable& resources() const;
  // Where chosen menu items are reported, and the menus pages build.
  MenuRegistry& menus() const;
  // The tray icons.
  TrayIcons& trays() const;
  // The host's native menus and dialogs; none where it cannot show them.
  NativeMenus* native_menus() const;
  NativeDialogs* native_dialogs() const;
  // The plugin added under `name`, or none.
  Plugin* plugin(std::string_view name) const;
  template <typename T> T* plugin() const { return dynamic_cast<T*>(plugin(T::kName)); }

  // Main thread.
  Window* window(std::string_view label) const;
  std::vector<std::string> window_labels() const;
  void on_window_event(std::string_view label, WindowEventHandler handler) const;
  // Runs `task` on the main thread once the first visible page has loaded (at once when it
  // has): for start-up work that the first paint need not wait for.
  void after_first_page_shown(std::function<void()> task) const;

  // `payload_json` is the payload as JSON text. Any thread.
  std::expected<void, EmitError> emit(std::string_view event, std::string_view payload_json) const;
  std::expected<void, EmitError> emit_to(std::string_view label, std::string_view event,
                                         std::string_view payload_json) const;
  // Whether an `event` sent to all windows would reach a listener of the page in
  // `webview_label` now: a page that loads while hidden listens only once its script has run.
  // Any thread.
  bool page_listens(std::string_view webview_label, std::string_view event) const;

  // Hands a message to the bridge script of a web view (a channel's). Any thread.
  void post_to_page(std::string_view webview_label, std::string message) const;

  // Any thread.
  void run_on_main_thread(std::function<void()> task) const;
  bool on_main_thread() const;
  // Runs `task` on the main thread and waits for its result: how code on other threads asks
  // windows anything. On the main thread it runs at once. A task the loop no longer runs (it
  // has ended, as at the application's exit) is an error, not a wait that never ends.
  template <typename F>
  std::expected<std::invoke_result_t<F&>, MainLoopEnded> run_on_main_thread_sync(F task) const {
    using Result = std::invoke_result_t<F&>;
    if (on_main_thread()) {
      if constexpr (std::is_void_v<Result>) {
        task();
        return {};
      } else {
        return task();
      }
    }
    auto answer = std::make_shared<detail::MainThreadAnswer<Result>>();
    auto handed = std::make_shared<detail::MainThreadTask<F, Result>>(std::move(task), answer);
    run_on_main_thread([handed] { handed->run(); });
    // The loop's copy is the last: dropped unrun, it answers that the loop has ended.
    handed.reset();
    auto value = answer->wait();
    if (!value)
      return std::unexpected(MainLoopEnded{});
    if constexpr (std::is_void_v<Result>)
      return {};
    else
      return std::move(*value);
  }
  Executor& executor() const;
  void exit(int code) const;
  // Exits, then starts the program again with the same arguments.
  void restart() const;

private:
  friend class WeakAppHandle;
  StateRegistry& states() const;
  std::shared_ptr<AppCore> core_;
};

// A handle that does not keep the application alive: for callbacks that the application's own
// objects keep (its runtime's pending work, its managed state), where a handle would keep the
// application and those objects alive in a cycle after its end.
class WeakAppHandle {
public:
  WeakAppHandle() = default;
  explicit WeakAppHandle(const AppHandle& app) : core_(app.core_) {}
  // The application while something else keeps it; none once it has ended.
  std::optional<AppHandle> lock() const {
    if (auto core = core_.lock())
      return AppHandle(std::move(core));
    return std::nullopt;
  }

private:
  std::weak_ptr<AppCore> core_;
};

// The application's command dispatcher: matches the name and answers through the reply. It
// runs on the executor, never on the main thread.
using InvokeHandler = std::function<void(const AppHandle& app, Invocation invocation)>;

using SetupHook = std::function<std::expected<void, StartupError>(const AppHandle&)>;
using RunCallback = std::function<void(const AppHandle&, RunEvent)>;

class App {
public:
  explicit App(std::shared_ptr<AppCore> core) : core_(std::move(core)) {}
  // Lets the running commands of the application's own runtime finish first.
  ~App();
  App(App&&) noexcept = default;
  App& operator=(App&&) noexcept = delete;

  AppHandle handle() const { return AppHandle(core_); }

  // Initialises the plugins in order, creates the windows, then runs the setup hook on the
  // main thread once the loop is running. Returns the loop's exit code; `on_event` sees the
  // exit exactly once.
  int run(RunCallback on_event = {});

private:
  std::shared_ptr<AppCore> core_;
};

class Builder {
public:
  Builder();
  ~Builder();
  Builder(Builder&&) noexcept;
  Builder& operator=(Builder&&) noexcept;

  Builder& plugin(std::unique_ptr<Plugin> plugin);
  template <typename T> Builder& manage(T value) {
    states_->manage(std::make_shared<T>(std::move(value)));
    return *this;
  }
  // For state that cannot be moved (it holds a lock or a connection pool).
  template <typename T> Builder& manage_shared(std::shared_ptr<T> value) {
    states_->manage(std::move(value));
    return *this;
  }
  Builder& invoke_handler(InvokeHandler handler);
  Builder& setup(SetupHook hook);
  // Where application commands run; by default a runtime of the application's own.
  Builder& executor(std::shared_ptr<Executor> executor);

  std::expected<App, BuildError> build(Context context, std::unique_ptr<Host> host);

private:
  std::unique_ptr<StateRegistry> states_;
  std::vector<std::unique_ptr<Plugin>> plugins_;
  InvokeHandler invoke_handler_;
  SetupHook setup_;
  std::shared_ptr<Executor> executor_;
};

} // namespace webview
