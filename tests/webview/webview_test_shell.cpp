// A small program over the GTK host with the test bundle, for WebDriver to start and drive:
// "echo" answers its arguments, "listening" makes the native side emit "ping".
#include "webview/acl/manifest_builder.hpp"
#include "webview/app/app.hpp"
#include "webview/host/gtk/gtk_host.hpp"

#include <array>
#include <cstdio>

namespace webview_test {
extern const webview::EmbeddedAssetTable kTestAssets;
}

int main() {
  webview::GtkHostOptions options;
  options.allow_automation = true;
  auto host = webview::make_gtk_host(options);
  if (!host) {
    std::fprintf(stderr, "webview_test_shell: %s\n", host.error().message().c_str());
    return 1;
  }
  webview::Context context;
  webview::WindowConfig main;
  main.label = "main";
  main.title = "main";
  context.config.windows.push_back(main);
  context.config.security.csp = "default-src 'self'";
  context.assets = std::make_shared<webview::EmbeddedAssets>(webview_test::kTestAssets);
  // The page may subscribe to events; every other framework command is refused.
  webview::acl::ManifestMap manifests;
  constexpr std::array<std::string_view, 2> commands{"listen", "unlisten"};
  constexpr std::array<std::string_view, 2> members{"allow-listen", "allow-unlisten"};
  manifests["core:event"] = webview::acl::standard_module(commands, members);
  webview::acl::GrantRule rule;
  rule.granted_modules = {"core:event"};
  rule.windows = {"main"};
  auto resolved = webview::acl::resolve_grants(manifests, rule);
  if (!resolved)
    return 1;
  context.authority =
      std::make_shared<webview::acl::CommandAuthority>(std::move(manifests), std::move(*resolved));

  webview::Builder builder;
  builder.invoke_handler([](const webview::AppHandle& app, webview::Invocation inv) {
    if (inv.command == "echo") {
      inv.reply.resolve(inv.args_json);
    } else if (inv.command == "listening") {
      inv.reply.resolve("null");
      (void)app.emit("ping", R"({"n":1})");
    } else if (inv.command == "report") {
      inv.reply.resolve("null");
    } else {
      inv.reply.reject_text(webview::unknown_command_message(inv.command));
    }
  });
  builder.setup([](const webview::AppHandle& app) -> std::expected<void, webview::StartupError> {
    app.on_window_event("main", [app](webview::WindowEvent& event) {
      if (event.kind() == webview::WindowEvent::Kind::Destroyed)
        app.exit(0);
    });
    return {};
  });
  auto app = builder.build(std::move(context), std::move(*host));
  return app ? app->run() : 1;
}
