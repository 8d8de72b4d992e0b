// What the launch tests stand on: a signed-in home against the fake cloud, a fake Houdini
// install found by discovery, the application's framework with the managed state a launch
// uses, the session socket served, and projects written straight into the database.
#pragma once

#include "base/runtime/runtime.hpp"
#include "desktop/api/cloud_fixture.hpp"
#include "desktop/bindings/builder.hpp"
#include "desktop/db/migration.hpp"
#include "desktop/db/projects.hpp"
#include "desktop/events/typed_events.hpp"
#include "desktop/launch/dev_build_state.hpp"
#include "desktop/launch/dev_launch_gate.hpp"
#include "desktop/session/ipc/endpoint.hpp"
#include "desktop/session/ipc/pipe_server.hpp"
#include "desktop/session/launcher.hpp"
#include "desktop/session/registry.hpp"
#include "desktop/session/session_context.hpp"
#include "desktop/session/watcher_handles.hpp"
#include "fakes/fake_houdini.hpp"
#include "fakes/headless_app.hpp"
#include "fakes/scoped_env.hpp"
#include "fakes/test_time.hpp"
#include "platform/process/process.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace launch_test {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

using fakes::eventually;

class LaunchFixture : public desktop::testing::CloudTest {
protected:
  LaunchFixture() : LaunchFixture(std::string()) {}
  // With the application's cloud client talking to `origin` instead of the fake cloud.
  explicit LaunchFixture(std::string origin)
      : api_origin(origin.empty() ? cloud.origin() : std::move(origin)) {
    sign_in();
    EXPECT_TRUE(desktop::db::init_db().has_value());
    env.set("BF_HOUDINI_INSTALL_ROOT", (home.path() / "opt").string());
    env.set("FAKE_HOUDINI_DIR", reports.string());
    app.on_main([this] {
      desktop::events::mount_event_registry(app.handle(),
                                            desktop::bindings::build_bindings().event_payloads());
      return 0;
    });
    app.listen("main", "launch-progress-event");
    auto endpoint = desktop::session::session_ipc_endpoint();
    EXPECT_TRUE(endpoint.has_value());
    auto server = desktop::session::SessionPipeServer::start(
        *runtime, desktop::session::session_context(app.handle()), *endpoint,
        "2026-01-01T00:00:00+00:00");
    EXPECT_TRUE(server.has_value());
    if (server)
      this->server = *server;
  }
  ~LaunchFixture() override {
    for (const auto& session : registry().snapshot_sessions())
      if (session.pid)
        (void)platform::kill_process(static_cast<int>(*session.pid));
    for (const auto& session : registry().snapshot_sessions())
      if (session.pid)
        eventually([&] { return !platform::is_alive(static_cast<int>(*session.pid)); });
    // Reaped is not done: the wait threads still write into this home and log their line.
    eventually([] { return desktop::session::session_wait_threads_in_flight() == 0; });
    if (server)
      server->stop();
    runtime->shutdown();
  }

  desktop::Project add_project(const std::string& id, const std::string& version = "20.5",
                               const std::function<void(desktop::Project&)>& edit = {}) {
    desktop::Project project;
    project.id = id;
    project.name = "Shot " + id;
    project.houdini_version = version;
    project.include_default_package = false;
    if (edit)
      edit(project);
    auto db = desktop::db::open_db();
    EXPECT_TRUE(desktop::db::insert_project(*db, project, std::nullopt).has_value());
    return project;
  }

  desktop::context::CommandContext context() {
    handle.emplace(app.handle());
    return desktop::context::CommandContext{&*handle};
  }
  desktop::session::SessionRegistry registry() {
    return app.handle().state<desktop::session::SessionRegistry>();
  }
  // The phase and message of each launch progress event so far.
  std::vector<std::string> progress() {
    std::vector<std::string> out;
    for (const auto& event : app.host().events("main")) {
      if (event.event != "launch-progress-event")
        continue;
      const auto payload = nlohmann::json::parse(event.payload_json);
      out.push_back(payload.at("phase").get<std::string>() + " " +
                    payload.at("message").get<std::string>());
    }
    return out;
  }

  std::string api_origin;
  fakes::ScopedEnv env;
  fs::path reports = [this] {
    auto folder = home.path() / "reports";
    fs::create_directories(folder);
    return folder;
  }();
  fakes::FakeHoudiniInstall install{home.path() / "opt" / "hfs20.5.123"};
  std::shared_ptr<base::runtime::Runtime> runtime =
      std::make_shared<base::runtime::Runtime>(base::runtime::RuntimeOptions{.task_threads = 2});
  fakes::HeadlessApp app{[this] {
    webview::Builder builder;
    builder.manage(desktop::session::SessionRegistry{});
    builder.manage(desktop::session::WatcherHandles{});
    builder.manage_shared(std::make_shared<desktop::api::ApiClient>(api_origin, sleeper));
    builder.manage_shared(std::make_shared<desktop::launch::DevLaunchGate>());
    builder.manage_shared(std::make_shared<desktop::launch::DevBuildBuffer>());
    return builder;
  }()};
  std::optional<webview::AppHandle> handle;
  std::shared_ptr<desktop::session::SessionPipeServer> server;
};

} // namespace launch_test
