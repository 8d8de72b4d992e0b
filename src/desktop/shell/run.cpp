#include "desktop/shell/run.hpp"
#include "desktop/launch/dev_build_state.hpp"
#include "desktop/launch/dev_launch_gate.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/log/log.hpp"
#include "base/log/panic.hpp"
#include "base/runtime/runtime.hpp"
#include "desktop/api/api_client.hpp"
#include "desktop/auth/oauth_state.hpp"
#include "desktop/auth/stored_credentials.hpp"
#include "desktop/bindings/builder.hpp"
#include "desktop/bindings/dispatch.hpp"
#include "desktop/context/application_context.hpp"
#include "desktop/environment/env.hpp"
#include "desktop/houdini/download_manager.hpp"
#include "desktop/packages/running_scripts.hpp"
#include "desktop/remote_api/server.hpp"
#include "desktop/session/ipc/pipe_server.hpp"
#include "desktop/session/launcher.hpp"
#include "desktop/session/reaper.hpp"
#include "desktop/session/registry.hpp"
#include "desktop/session/watcher_handles.hpp"
#include "desktop/settings/remote_api_control.hpp"
#include "desktop/shell/context_thread.hpp"
#include "desktop/shell/deep_link_delivery.hpp"
#include "desktop/shell/logging.hpp"
#include "desktop/shell/plugins.hpp"
#include "desktop/shell/setup.hpp"
#include "desktop/teams/sync/sync_manager.hpp"
#include "desktop/window/first_frame.hpp"
#include "desktop/window/minimize_to_tray.hpp"
#include "desktop/window/page_background.hpp"
#include "desktop/window/window_placement.hpp"
#include "platform/fs/read_whole_file.hpp"
#include "webview/app/app.hpp"
#include "webview/host/gtk/gtk_host.hpp"
#include "webview/host/start_stages.hpp"
#include "webview/modules/core_modules.hpp"

namespace desktop::shell {
namespace {

constexpr std::size_t kTaskThreads = 4;
constexpr std::string_view kTarget = "brackenfold_desktop_lib::shell";
// Where the start's stages on the way to the main window's first frame are logged.
constexpr std::string_view kStartTarget = "brackenfold_desktop_lib::shell::start";
// Background work still running at exit (a cloud call waiting on a slow network or its retry's
// pause, a download, a package command) has this long to finish; then the program ends without
// it rather than waiting out its time-outs. What the user saved is on disk by then: files are
// replaced whole and the database commits each change as it is made.
constexpr std::chrono::milliseconds kExitWorkGrace{5000};
// Recording a session's end is a few small writes: this is long enough on a loaded machine and
// short enough that a stuck disk does not hold the application's exit.
constexpr std::chrono::milliseconds kWaitThreadsLastSteps{2000};

// Builds with test hooks let WebDriver drive the pages: it starts the program with the address
// of its inspector server in the environment.
bool automation_requested() {
#ifdef BF_TEST_HOOKS
  const char* server = std::getenv("WEBKIT_INSPECTOR_SERVER");
  return server != nullptr && *server != '\0';
#else
  return false;
#endif
}

// Builds with test hooks run the script in the file that BF_TEST_PAGE_SCRIPT names at the start
// of the main window's pages, after what the program tells them: how a test watches the frames a
// start paints before the page's own scripts could.
std::string test_page_script() {
#ifdef BF_TEST_HOOKS
  const char* path = std::getenv("BF_TEST_PAGE_SCRIPT");
  if (path == nullptr || *path == '\0')
    return {};
  return platform::fs::read_whole_file(path).value_or(std::string());
#else
  return {};
#endif
}

// The managed state objects, each with its value at start, in the order of the run sequence.
void register_managed_state(webview::Builder& builder,
                            const std::shared_ptr<base::runtime::Runtime>& runtime) {
  // The one HTTP client of every cloud call: 30 s to connect, 60 s for a whole request.
  auto api = std::make_shared<api::ApiClient>();
  builder.manage_shared(api);
  builder.manage_shared(std::make_shared<houdini::SideFxDownloadManager>());
  builder.manage_shared(std::make_shared<teams::sync::SyncManager>(
      std::move(api), teams::sync::runtime_pass_timers(*runtime)));
  builder.manage(auth::OAuthState{});
  builder.manage(window::MinimizeToTrayFlag{true});
  builder.manage_shared(std::make_shared<packages::RunningScripts>());
  builder.manage(session::SessionRegistry{});
  builder.manage(session::WatcherHandles{});
  // One dev build's events for the console to replay, then the one permit of dev launches.
  builder.manage_shared(std::make_shared<launch::DevBuildBuffer>());
  builder.manage_shared(std::make_shared<launch::DevLaunchGate>());
  // The runtime outlives the application; the control must not keep it alive.
  builder.manage_shared(std::make_shared<settings::RemoteApiControl>(
      [runtime = std::weak_ptr(runtime)](const webview::AppHandle& app, std::uint16_t port)
          -> std::expected<std::shared_ptr<settings::RemoteApiServerHandle>, std::string> {
        auto alive = runtime.lock();
        if (!alive)
          return std::unexpected(std::string("the runtime has ended"));
        return remote_api::remote_api_server(app, *alive, port);
      }));
}

// The user of the stored sign-in, which the main window's first frame may show; none when no
// one is signed in or the record cannot be read.
std::optional<std::string> signed_in_user() {
  auto stored = auth::read_stored_credentials();
  if (!stored || !*stored)
    return std::nullopt;
  return (*stored)->user.id;
}

// Ends the process at once. The abandoned work's threads still run this library's code and use
// the process's globals: the usual way out (static destructors, the library's unloading) would
// pull both from under them.
[[noreturn]] void end_without_abandoned_work(int code) {
  base::log::warn(kTarget, "Background work still running {} ms into the exit; ending without it",
                  kExitWorkGrace.count());
  base::log::flush();
  std::fflush(nullptr);
  std::_Exit(code);
}

} // namespace

int run(std::optional<platform::single_instance::ClaimHandles> claim) {
  webview::start_stage_clock(kStartTarget);
  install_panic_hook();
  auto bindings = std::make_shared<const bindings::BindingsBuilder>(bindings::build_bindings());

  const auto home = environment::app_home_dir();
  if (!home)
    base::panic("home directory must be resolvable");
  webview::Builder builder;
  add_plugins(builder, {on_second_instance, *home, std::move(claim)});
  webview::add_core_modules(builder);

  base::runtime::RuntimeOptions runtime_options;
  runtime_options.task_threads = kTaskThreads;
  auto runtime = std::make_shared<base::runtime::Runtime>(runtime_options);
  builder.executor(std::make_shared<webview::RuntimeExecutor>(runtime));
  register_managed_state(builder, runtime);

  builder.invoke_handler(bindings::invoke_handler());
  auto outcome = std::make_shared<SetupOutcome>();
  builder.setup(make_setup_hook(std::move(bindings), runtime, outcome));

  webview::note_start_stage("app", "builder ready");
  webview::Context context = create_context_on_own_thread(
      [] { return context::generate_context(context::kFrontendAssets); });
  webview::note_start_stage("app", "context made");
  webview::GtkHostOptions options;
  options.allow_automation = automation_requested();
  options.page_scripts.emplace("main",
                               window::first_frame_script(signed_in_user()) + test_page_script());
  for (const auto& config : context.config.windows)
    options.backgrounds.emplace(config.label, window::page_background(config.label));
  auto host = webview::make_gtk_host(options);
  webview::note_start_stage("app", "host made");
  if (!host) {
    std::fprintf(stderr, "brackenfold: %s\n", host.error().message().c_str());
    return 1;
  }
  int code = 0;
  {
    auto app = builder.build(std::move(context), std::move(*host));
    if (!app)
      base::panic("failed to build the application: " + app.error().message());
    code = app->run([outcome](const webview::AppHandle& handle, webview::RunEvent event) {
      if (event != webview::RunEvent::Exit)
        return;
      // The server holds the application: let it go so that the exit frees both.
      settings::stop_remote_api(handle);
      if (outcome->placement_saver)
        outcome->placement_saver->stop();
      if (auto* sync = handle.try_state<teams::sync::SyncManager>())
        sync->shutdown();
      // The session services hold the application; stopped here, they let it go.
      if (outcome->session_pipe)
        outcome->session_pipe->stop();
      outcome->session_pipe.reset();
      outcome->session_reaper.reset();
      window::persist_window_placement(handle);
    });
  }
  const bool work_finished = runtime->shutdown_within(kExitWorkGrace);
  // A Houdini ending at this moment has its wait thread record the end; the process does not
  // exit under it. The others go on waiting for Houdinis that outlive the application.
  session::end_session_wait_threads(kWaitThreadsLastSteps);
  if (!work_finished)
    end_without_abandoned_work(code);
  return code;
}

} // namespace desktop::shell
