// The application's framework on the headless host, its loop on a thread of its own for the
// length of a test: windows "main", "cropper" and "logs" without pages, so that desktop code
// that asks windows, handles window events or reads managed state runs for real.
#pragma once

#include "webview/acl/manifest_builder.hpp"
#include "webview/app/app.hpp"
#include "webview/host/headless/headless_host.hpp"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <functional>
#include <future>
#include <optional>
#include <thread>
#include <type_traits>
#include <vector>

namespace fakes {

// Every window may listen to events; nothing else of the framework is granted.
inline std::shared_ptr<const webview::acl::CommandAuthority> listening_authority() {
  using namespace webview::acl;
  ManifestMap manifests;
  constexpr std::array<std::string_view, 2> commands{"listen", "unlisten"};
  constexpr std::array<std::string_view, 2> defaults{"allow-listen", "allow-unlisten"};
  manifests["core:event"] = standard_module(commands, defaults);
  GrantRule rule;
  rule.granted_modules = {"core:event"};
  rule.windows = {"cropper", "logs", "main"};
  auto resolved = resolve_grants(manifests, rule);
  EXPECT_TRUE(resolved.has_value());
  return std::make_shared<CommandAuthority>(std::move(manifests), std::move(*resolved));
}

inline webview::Context headless_context(std::function<void(webview::WindowConfig&)> edit_main) {
  webview::Context context;
  context.config.product_name = "Brackenfold Desktop";
  context.config.version = "0.49.3";
  for (const char* label : {"main", "cropper", "logs"}) {
    webview::WindowConfig window;
    window.label = label;
    window.title = label;
    window.visible = std::string_view(label) == "main";
    if (window.label == "main" && edit_main)
      edit_main(window);
    context.config.windows.push_back(window);
  }
  context.authority = listening_authority();
  return context;
}

class HeadlessApp {
public:
  explicit HeadlessApp(webview::Builder builder = {},
                       std::function<void(webview::WindowConfig&)> edit_main = {},
                       webview::RunCallback on_event = {}) {
    auto host = std::make_unique<webview::HeadlessHost>();
    host_ = host.get();
    auto app = builder.build(headless_context(std::move(edit_main)), std::move(host));
    EXPECT_TRUE(app.has_value());
    app_.emplace(std::move(*app));
    thread_ = std::thread([this, on_event] { exit_code_ = app_->run(on_event); });
    // The loop serves tasks only once the windows exist.
    on_main([] { return 0; });
  }
  ~HeadlessApp() { stop(0); }
  HeadlessApp(const HeadlessApp&) = delete;
  HeadlessApp& operator=(const HeadlessApp&) = delete;

  int stop(int code) {
    if (thread_.joinable()) {
      app_->handle().exit(code);
      thread_.join();
    }
    return exit_code_;
  }

  // Waits for the application to end by itself; its exit code.
  int wait_for_end() {
    if (thread_.joinable())
      thread_.join();
    return exit_code_;
  }

  webview::HeadlessHost& host() { return *host_; }
  webview::AppHandle handle() { return app_->handle(); }

  // The page of `label` listens to `event`, as the front-end does.
  void listen(std::string_view label, std::string_view event, int handler = 1) {
    const auto reply = host_
                           ->invoke(label, "plugin:event|listen",
                                    R"({"event":")" + std::string(event) + R"(","handler":)" +
                                        std::to_string(handler) + "}")
                           .get();
    ASSERT_TRUE(reply.ok) << reply.value_json;
  }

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

} // namespace fakes
