// The program `brackenfold`. The run sequence is not assembled yet: for now the program builds
// the application context on its own thread, shows the windows over the embedded front-end and
// answers the front-end's commands through the command table.
#include "base/log/panic.hpp"
#include "desktop/bindings/builder.hpp"
#include "desktop/bindings/dispatch.hpp"
#include "desktop/context/application_context.hpp"
#include "desktop/utils/typed_events.hpp"
#include "platform/process/standard_streams.hpp"
#include "platform/stack_thread.hpp"
#include "webview/app/app.hpp"
#include "webview/host/gtk/gtk_host.hpp"

#include <cstdio>
#include <optional>

namespace {

constexpr std::size_t kContextStackBytes = 8 * 1024 * 1024;

} // namespace

int main() {
  platform::protect_standard_streams();
  std::optional<webview::Context> context;
  const auto started = platform::run_on_stack(kContextStackBytes, "bf-gen-context", [&] {
    context = desktop::context::generate_context(desktop::context::kFrontendAssets);
  });
  if (!started)
    base::panic("unable to create thread with 8MiB stack");

  auto host = webview::make_gtk_host();
  if (!host) {
    std::fprintf(stderr, "brackenfold: %s\n", host.error().message().c_str());
    return 1;
  }
  // The command registry and the 22 events, described once before the application exists.
  const auto bindings = desktop::bindings::build_bindings();
  webview::Builder builder;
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
