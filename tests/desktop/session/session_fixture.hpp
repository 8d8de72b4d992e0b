// What the session tests stand on: a home of their own, a runtime, a session context whose
// announcements are counted, and a client of the session socket that sends one line and
// reads the answer to its end.
#pragma once

#include "base/runtime/runtime.hpp"
#include "desktop/session/ipc/endpoint.hpp"
#include "desktop/session/ipc/pipe_server.hpp"
#include "desktop/session/launcher.hpp"
#include "desktop/session/session_context.hpp"
#include "fakes/fake_houdini.hpp"
#include "fakes/temp_home.hpp"
#include "fakes/test_time.hpp"
#include "platform/ipc/local_socket.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>

namespace session_test {

using namespace std::chrono_literals;
using Json = nlohmann::json;

// One request line (sent as given, then the end of the stream) and the whole answer; none when
// the connection failed.
inline std::optional<std::string> socket_exchange(const std::string& endpoint,
                                                  const std::string& line) {
  auto fd = platform::ipc::connect_local(endpoint);
  if (!fd)
    return std::nullopt;
  const auto deadline = std::chrono::steady_clock::now() + fakes::scaled(10s);
  if (!platform::ipc::send_all(fd->get(), line, deadline))
    return std::nullopt;
  platform::ipc::finish_sending(fd->get());
  auto answer = platform::ipc::receive_all(fd->get(), 1 << 20, deadline);
  if (!answer)
    return std::nullopt;
  return *answer;
}

inline Json call(const std::string& endpoint, const std::string& method, const Json& params = {}) {
  auto answer = socket_exchange(
      endpoint,
      Json{{"jsonrpc", "2.0"}, {"id", 1}, {"method", method}, {"params", params}}.dump() + "\n");
  if (!answer)
    return Json();
  return Json::parse(*answer, nullptr, false);
}

using fakes::eventually;

class SessionFixture : public ::testing::Test {
protected:
  void SetUp() override {
    context_.registry = desktop::session::SessionRegistry{};
    context_.watchers = desktop::session::WatcherHandles{};
    context_.announce_change = [counter = announced_] { ++*counter; };
    // Held weakly: the server's pending accept keeps the context, and a context owning the
    // runtime whose queue holds that accept would keep both alive past the test.
    context_.spawn_task = [runtime = std::weak_ptr(runtime_)](std::function<void()> work) {
      if (auto alive = runtime.lock())
        alive->post(std::move(work));
    };
  }
  void TearDown() override {
    // The fakes end with the test, and their wait threads with them.
    for (const int pid : spawned_)
      (void)platform::kill_process(pid);
    for (const int pid : spawned_)
      eventually([pid] { return !platform::is_alive(pid); });
    // Reaped is not done: the wait threads still write into this home and log their line.
    eventually([] { return desktop::session::session_wait_threads_in_flight() == 0; });
    if (server_)
      server_->stop();
    runtime_->shutdown();
  }

  // A fake Houdini started through the session layer as a launch starts it, with `env` on top
  // of the test's environment; its session's credentials and process id.
  struct Spawned {
    desktop::session::SessionCredentials ids;
    int pid = 0;
  };
  Spawned spawn_fake(const std::map<std::string, std::string>& env = {},
                     std::optional<std::string> project_id = "project-1") {
    Spawned spawned;
    spawned.ids =
        registry().register_new_session(std::move(project_id), desktop::SessionSource::Spawned);
    platform::SpawnOptions command;
    command.program = install_.houdini();
    command.args = {"/scenes/shot_010.hipnc"};
    command.extra_env = env;
    command.extra_env["FAKE_HOUDINI_DIR"] = reports_.string();
    for (auto& [name, value] : desktop::session::session_env_vars(spawned.ids, endpoint_))
      command.extra_env[name] = value;
    command.out = platform::Stdio::file(home_.path() / "houdini.log", true);
    command.err = platform::Stdio::file(home_.path() / "houdini.log", true);
    auto child = desktop::session::spawn_detached_process(command);
    EXPECT_TRUE(child.has_value());
    if (!child)
      return spawned;
    spawned.pid = child->pid();
    spawned_.push_back(spawned.pid);
    desktop::session::track_spawned_session(context_, spawned.ids.session_id,
                                            static_cast<std::uint32_t>(spawned.pid),
                                            install_.houdini(), std::move(*child));
    return spawned;
  }

  std::optional<desktop::Session> session(const std::string& id) {
    return registry().get_session(id);
  }

  // Serves the socket at the home's endpoint.
  void serve(desktop::session::SessionPipeOptions options = {}) {
    auto endpoint = desktop::session::session_ipc_endpoint();
    ASSERT_TRUE(endpoint.has_value());
    endpoint_ = *endpoint;
    auto server = desktop::session::SessionPipeServer::start(*runtime_, context_, endpoint_,
                                                             "2025-01-02T03:04:05+00:00", options);
    ASSERT_TRUE(server.has_value()) << server.error().message();
    server_ = *server;
  }

  desktop::session::SessionRegistry& registry() { return *context_.registry; }

  fakes::TempHome home_;
  std::shared_ptr<base::runtime::Runtime> runtime_ =
      std::make_shared<base::runtime::Runtime>(base::runtime::RuntimeOptions{.task_threads = 4});
  desktop::session::SessionContext context_;
  std::shared_ptr<std::atomic<int>> announced_ = std::make_shared<std::atomic<int>>(0);
  fakes::FakeHoudiniInstall install_{home_.path() / "hfs20.5.123"};
  std::filesystem::path reports_ = [this] {
    auto folder = home_.path() / "reports";
    std::filesystem::create_directories(folder);
    return folder;
  }();
  std::vector<int> spawned_;
  std::string endpoint_;
  std::shared_ptr<desktop::session::SessionPipeServer> server_;
};

} // namespace session_test
