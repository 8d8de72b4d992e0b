// What the plugin tests stand on: a headless application with chosen plugins whose allow-list
// grants every command of the named modules to "main" and "cropper" (the opener with the
// application's URL scope), running on its own thread, and a page-side call helper.
#pragma once

#include "fakes/test_time.hpp"
#include "webview/acl/manifest_builder.hpp"
#include "webview/app/app.hpp"
#include "webview/host/headless/headless_host.hpp"
#include "webview/modules/core_modules.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <future>
#include <initializer_list>
#include <optional>
#include <thread>

namespace webview_test {
extern const webview::EmbeddedAssetTable kTestAssets;
}

namespace plugin_test {

using Json = nlohmann::json;

struct Module {
  std::string key;
  std::vector<std::string_view> commands;
};

inline std::shared_ptr<const webview::acl::CommandAuthority>
authority_granting(const std::vector<Module>& modules) {
  using namespace webview::acl;
  ManifestMap manifests;
  GrantRule rule;
  for (const auto& module : modules) {
    std::vector<std::string> members;
    for (const auto c : module.commands)
      members.push_back("allow-" + permission_name(c));
    std::vector<std::string_view> member_views(members.begin(), members.end());
    auto manifest = standard_module(module.commands, member_views);
    if (module.key == "opener") {
      CommandPermission urls;
      urls.identifier = "allow-default-urls";
      urls.scope.allow =
          std::vector<std::string>{R"({"url":"mailto:*"})", R"({"url":"tel:*"})",
                                   R"({"url":"http://*"})", R"({"url":"https://*"})"};
      manifest.permissions.emplace(urls.identifier, urls);
      manifest.default_group.members.push_back(urls.identifier);
    }
    manifests[module.key] = std::move(manifest);
    rule.granted_modules.push_back(module.key);
  }
  rule.windows = {"cropper", "main"};
  auto resolved = resolve_grants(manifests, rule);
  EXPECT_TRUE(resolved.has_value()) << resolved.error().message();
  return std::make_shared<CommandAuthority>(std::move(manifests), std::move(*resolved));
}

inline webview::Context context_granting(const std::vector<Module>& modules) {
  webview::Context context;
  context.config.product_name = "Plugin Test";
  context.config.version = "1.2.3";
  context.config.identifier = "org.example.plugintest";
  for (const char* label : {"main", "cropper", "logs"}) {
    webview::WindowConfig w;
    w.label = label;
    w.title = label;
    w.visible = std::string_view(label) == "main";
    context.config.windows.push_back(w);
  }
  context.config.security.csp = "default-src 'self'";
  context.assets = std::make_shared<webview::EmbeddedAssets>(webview_test::kTestAssets);
  context.authority = authority_granting(modules);
  return context;
}

struct Answer {
  bool ok = false;
  Json value;
};

// A headless application with the given plugins and the framework's core modules, its loop on
// a thread of its own.
class PluginApp {
public:
  PluginApp(webview::Context context, std::vector<std::unique_ptr<webview::Plugin>> plugins) {
    webview::Builder builder;
    for (auto& plugin : plugins)
      builder.plugin(std::move(plugin));
    webview::add_core_modules(builder);
    auto host = std::make_unique<webview::HeadlessHost>();
    host_ = host.get();
    auto app = builder.build(std::move(context), std::move(host));
    EXPECT_TRUE(app.has_value());
    app_.emplace(std::move(*app));
    thread_ = std::thread([this] { exit_code_ = app_->run(); });
    on_main([] { return 0; });
  }
  ~PluginApp() { stop(0); }

  int stop(int code) {
    if (thread_.joinable()) {
      app_->handle().exit(code);
      thread_.join();
    }
    return exit_code_;
  }
  // Waits for the loop to end by itself (an exit command).
  int join() {
    if (thread_.joinable())
      thread_.join();
    return exit_code_;
  }

  webview::HeadlessHost& host() { return *host_; }
  webview::AppHandle handle() { return app_->handle(); }
  template <typename T> T& plugin() { return *handle().plugin<T>(); }

  Answer call(std::string_view label, std::string command, const Json& args = Json::object()) {
    auto reply = host_->invoke(label, std::move(command), args.dump());
    if (reply.wait_for(fakes::scaled(std::chrono::seconds(20))) != std::future_status::ready)
      return {false, "no answer"};
    const auto r = reply.get();
    return {r.ok, Json::parse(r.value_json)};
  }
  Answer call(std::string command, const Json& args = Json::object()) {
    return call("main", std::move(command), args);
  }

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

template <typename... P> std::vector<std::unique_ptr<webview::Plugin>> plugins(P... p) {
  std::vector<std::unique_ptr<webview::Plugin>> out;
  (out.push_back(std::move(p)), ...);
  return out;
}

} // namespace plugin_test
