// A later start of a program with the single-instance plugin: it hands its command line to
// the running instance and ends with 0. Were it the first instance, it would end with 3.
#include "webview/app/app.hpp"
#include "webview/host/headless/headless_host.hpp"
#include "webview/plugins/single_instance/single_instance_plugin.hpp"

int main() {
  webview::Context context;
  context.config.identifier = "org.example.plugintest";
  webview::WindowConfig main;
  main.label = "main";
  context.config.windows.push_back(main);
  webview::Builder builder;
  builder.plugin(webview::make_single_instance_plugin());
  builder.setup([](const webview::AppHandle& app) -> std::expected<void, webview::StartupError> {
    app.exit(3);
    return {};
  });
  auto app = builder.build(std::move(context), std::make_unique<webview::HeadlessHost>());
  return app ? app->run() : 1;
}
