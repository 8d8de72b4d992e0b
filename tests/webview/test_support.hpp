// Shared pieces of the framework tests: the embedded test bundle, a small allow-list shaped
// like the application's, and a headless application running on its own thread.
#pragma once

#include "webview/acl/manifest_builder.hpp"
#include "webview/app/app.hpp"
#include "webview/host/headless/headless_host.hpp"

#include <gtest/gtest.h>

#include <array>
#include <future>
#include <thread>
#include <type_traits>

namespace webview_test {

extern const webview::EmbeddedAssetTable kTestAssets;

inline std::shared_ptr<const webview::acl::CommandAuthority> test_authority() {
  using namespace webview::acl;
  ManifestMap m;
  constexpr std::array<std::string_view, 4> core_members{
      "core:app:default", "core:event:default", "core:window:default", "core:webview:default"};
  m["core"] = standard_module({}, core_members);
  constexpr std::array<std::string_view, 3> app_cmds{"app_hide", "name", "version"};
  constexpr std::array<std::string_view, 2> app_default{"allow-version", "allow-name"};
  m["core:app"] = standard_module(app_cmds, app_default);
  constexpr std::array<std::string_view, 4> event_cmds{"emit", "emit_to", "listen", "unlisten"};
  constexpr std::array<std::string_view, 4> event_default{"allow-listen", "allow-unlisten",
                                                          "allow-emit", "allow-emit-to"};
  m["core:event"] = standard_module(event_cmds, event_default);
  constexpr std::array<std::string_view, 11> window_cmds{
      "current_monitor", "get_all_windows", "internal_toggle_maximize", "is_decorated",
      "is_maximized",    "is_visible",      "monitor_from_point",       "primary_monitor",
      "set_title",       "title",           "toggle_maximize"};
  constexpr std::array<std::string_view, 9> window_default{
      "allow-is-visible",      "allow-title",           "allow-get-all-windows",
      "allow-current-monitor", "allow-is-maximized",    "allow-internal-toggle-maximize",
      "allow-is-decorated",    "allow-primary-monitor", "allow-monitor-from-point"};
  m["core:window"] = standard_module(window_cmds, window_default);
  constexpr std::array<std::string_view, 3> webview_cmds{"get_all_webviews", "webview_hide",
                                                         "webview_size"};
  constexpr std::array<std::string_view, 2> webview_default{"allow-get-all-webviews",
                                                            "allow-webview-size"};
  m["core:webview"] = standard_module(webview_cmds, webview_default);
  constexpr std::array<std::string_view, 1> log_cmds{"log"};
  constexpr std::array<std::string_view, 1> log_default{"allow-log"};
  m["log"] = standard_module(log_cmds, log_default);

  GrantRule rule;
  rule.granted_modules = {"core"};
  rule.windows = {"cropper", "main"};
  rule.extra_windows["plugin:event|listen"] = {"logs"};
  rule.extra_windows["plugin:event|unlisten"] = {"logs"};
  auto resolved = resolve_grants(m, rule);
  EXPECT_TRUE(resolved.has_value()) << resolved.error().message();
  return std::make_shared<CommandAuthority>(std::move(m), std::move(*resolved));
}

inline webview::Context test_context() {
  webview::Context context;
  context.config.product_name = "Test";
  context.config.version = "1.2.3";
  for (const char* label : {"main", "cropper", "logs"}) {
    webview::WindowConfig w;
    w.label = label;
    w.title = label;
    w.visible = std::string_view(label) == "main";
    context.config.windows.push_back(w);
  }
  context.config.security.csp = "default-src 'self'";
  context.assets = std::make_shared<webview::EmbeddedAssets>(kTestAssets);
  context.authority = test_authority();
  return context;
}

// A headless application whose loop runs on a thread of its own for the test's duration.
class RunningApp {
public:
  explicit RunningApp(webview::Builder builder, webview::RunCallback on_event = {}) {
    auto host = std::make_unique<webview::HeadlessHost>();
    host_ = host.get();
    auto app = builder.build(test_context(), std::move(host));
    EXPECT_TRUE(app.has_value());
    app_.emplace(std::move(*app));
    thread_ = std::thread([this, on_event] { exit_code_ = app_->run(on_event); });
    // The loop serves tasks only once the windows exist.
    on_main([] { return 0; });
  }
  ~RunningApp() { stop(0); }

  int stop(int code) {
    if (thread_.joinable()) {
      app_->handle().exit(code);
      thread_.join();
    }
    return exit_code_;
  }

  webview::HeadlessHost& host() { return *host_; }
  webview::AppHandle handle() { return app_->handle(); }

  // Runs `task` on the main thread and waits for it.
  template <typename F> std::invoke_result_t<F> on_main(F task) {
    std::packaged_task<std::invoke_result_t<F>()> packaged(std::move(task));
    auto result = packaged.get_future();
    handle().run_on_main_thread([&packaged] { packaged(); });
    return result.get();
  }

private:
  webview::HeadlessHost* host_ = nullptr;
  std::optional<webview::App> app_;
  std::thread thread_;
  int exit_code_ = -1;
};

} // namespace webview_test
