// The application on the headless host with its remote-control API served on a port of the
// test's own, a temporary HOME with a fresh database, and requests sent over real HTTP.
#pragma once

#include <gtest/gtest.h>

#include <expected>
#include <memory>
#include <optional>
#include <string>

#include "base/runtime/runtime.hpp"
#include "desktop/bindings/builder.hpp"
#include "desktop/commands/settings/settings.hpp"
#include "desktop/db/recovery.hpp"
#include "desktop/events/typed_events.hpp"
#include "desktop/remote_api/server.hpp"
#include "desktop/settings/remote_api_control.hpp"
#include "fakes/free_port.hpp"
#include "fakes/headless_app.hpp"
#include "fakes/scoped_env.hpp"
#include "fakes/temp_home.hpp"
#include "http_exchange.hpp"
#include "webview/app/executor.hpp"

namespace remote_api_test {

struct RemoteApiFixture : ::testing::Test {
  fakes::TempHome home;
  std::uint16_t port = fakes::free_loopback_port();
  fakes::ScopedEnv env{"BF_REMOTE_API_PORT", std::to_string(port)};
  std::shared_ptr<base::runtime::Runtime> runtime = std::make_shared<base::runtime::Runtime>();
  std::optional<fakes::HeadlessApp> app;

  // Wired as the program wires them: the application's commands run on the runtime, which the
  // application so keeps alive, and the control holds the runtime weakly.
  void SetUp() override {
    ASSERT_TRUE(desktop::db::init_db_with_recovery());
    webview::Builder builder;
    builder.executor(std::make_shared<webview::RuntimeExecutor>(runtime));
    builder.manage_shared(std::make_shared<desktop::settings::RemoteApiControl>(
        [runtime = std::weak_ptr(runtime)](const webview::AppHandle& handle,
                                           std::uint16_t bind_port)
            -> std::expected<std::shared_ptr<desktop::settings::RemoteApiServerHandle>,
                             std::string> {
          auto alive = runtime.lock();
          if (!alive)
            return std::unexpected(std::string("the runtime has ended"));
          return desktop::remote_api::remote_api_server(handle, *alive, bind_port);
        }));
    app.emplace(std::move(builder));
    // Handlers tell the page of what they changed, as the program's do.
    app->on_main([this] {
      desktop::events::mount_event_registry(app->handle(),
                                            desktop::bindings::build_bindings().event_payloads());
      return 0;
    });
    desktop::settings::start_remote_api(app->handle());
  }
  void TearDown() override {
    if (app)
      desktop::settings::stop_remote_api(app->handle());
    app.reset();
    if (runtime)
      runtime->shutdown();
  }

  std::string token() {
    auto token = desktop::settings::get_or_create_remote_api_token();
    EXPECT_TRUE(token) << token.error().message;
    return token ? std::move(*token) : std::string();
  }
  std::string host() const { return "127.0.0.1:" + std::to_string(port); }

  HttpAnswer send(Request request) {
    if (request.host == "127.0.0.1:18925")
      request.host = host();
    return remote_api_test::exchange(port, format_request(request));
  }
  HttpAnswer get(const std::string& path, bool with_token = true) {
    Request request{.path = path};
    if (with_token)
      request.extra_headers = "Authorization: Bearer " + token() + "\r\n";
    return send(request);
  }
  HttpAnswer invoke(const std::string& body, const std::string& content_type = "application/json") {
    return send(Request{.method = "POST",
                        .path = "/v1/invoke",
                        .extra_headers = "Authorization: Bearer " + token() + "\r\n",
                        .body = body,
                        .content_type = content_type});
  }
};

} // namespace remote_api_test
