// The application library's entry, which the program `brackenfold` loads and calls with its
// single-instance claim. The run sequence is not assembled yet: for now it builds the
// application context on its own thread, adds the framework plugins and shows the windows over
// the embedded front-end.
#include "base/log/panic.hpp"
#include "desktop/bindings/builder.hpp"
#include "desktop/bindings/dispatch.hpp"
#include "desktop/context/application_context.hpp"
#include "desktop/launch/app_library.hpp"
#include "desktop/shell/logging.hpp"
#include "desktop/shell/plugins.hpp"
#include "desktop/utils/env.hpp"
#include "desktop/utils/typed_events.hpp"
#include "platform/stack_thread.hpp"
#include "webview/app/app.hpp"
#include "webview/host/gtk/gtk_host.hpp"
#include "webview/modules/core_modules.hpp"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

namespace {

constexpr std::size_t kContextStackBytes = 8 * 1024 * 1024;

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

// Until the shell's own handler exists: a later start brings the main window forward.
void bring_main_to_front(const webview::AppHandle& app, const std::vector<std::string>&,
                         const std::string&) {
  if (auto* main = app.window("main")) {
    (void)main->show();
    (void)main->set_focus();
  }
}

} // namespace

extern "C" __attribute__((visibility("default"))) int
brackenfold_app_main(int argc, char** argv, const BrackenfoldLaunch* launch) {
  desktop::shell::install_panic_hook();
  const auto home = desktop::utils::app_home_dir();
  if (!home)
    base::panic("home directory must be resolvable");
  platform::single_instance::ClaimHandles claim{
      launch->lock_fd, launch->listener_fd, {launch->lock_path, launch->socket_path}};
  webview::Builder builder;
  desktop::shell::add_plugins(builder, {bring_main_to_front, *home, claim});
  webview::add_core_modules(builder);

  std::optional<webview::Context> context;
  const auto started = platform::run_on_stack(kContextStackBytes, "bf-gen-context", [&] {
    context = desktop::context::generate_context(desktop::context::kFrontendAssets);
  });
  if (!started)
    base::panic("unable to create thread with 8MiB stack");

  webview::GtkHostOptions options;
  options.allow_automation = automation_requested();
  auto host = webview::make_gtk_host(options);
  if (!host) {
    std::fprintf(stderr, "brackenfold: %s\n", host.error().message().c_str());
    return 1;
  }
  // The command registry and the 22 events, described once before the application exists.
  const auto bindings = desktop::bindings::build_bindings();
  builder.invoke_handler(desktop::bindings::invoke_handler());
  builder.setup(
      [&bindings](const webview::AppHandle& app) -> std::expected<void, webview::StartupError> {
        desktop::mount_event_registry(app, bindings.event_payloads());
        // Until the tray exists, closing the main window ends the program.
        app.on_window_event("main", [app](webview::WindowEvent& event) {
          if (event.kind() == webview::WindowEvent::Kind::Destroyed)
            app.exit(0);
        });
        return {};
      });
  auto app = builder.build(std::move(*context), std::move(*host));
  if (!app)
    base::panic("failed to build the application: " + app.error().message());
  return app->run();
}
