// The session socket, spoken to as the bridge speaks: one line in, one line out, for this
// user's processes only.
#include "desktop/session/persist.hpp"
#include "fakes/capturing_log.hpp"
#include "fakes/test_time.hpp"
#include "session_fixture.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>

namespace session_test {
namespace {

namespace fs = std::filesystem;
using desktop::SessionSource;
using desktop::SessionState;

using SessionPipe = SessionFixture;

TEST_F(SessionPipe, AnswersOnTheSocketAsTheProtocolSays) {
  serve();
  EXPECT_EQ(fs::status(endpoint_).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(fs::status(fs::path(endpoint_).parent_path()).permissions() & fs::perms::all,
            fs::perms::owner_all);

  EXPECT_EQ(call(endpoint_, "admin.ping"),
            Json::parse(R"({"jsonrpc":"2.0","id":1,"result":{"server":"brackenfold-desktop",)"
                        R"("version":"0.49.3","startedAt":"2025-01-02T03:04:05+00:00"}})"));
  const auto not_json = Json::parse(*socket_exchange(endpoint_, "not json\n"));
  EXPECT_EQ(not_json["error"]["code"], -32700);
  EXPECT_TRUE(not_json["id"].is_null());
  EXPECT_EQ(Json::parse(*socket_exchange(endpoint_, "[1]\n"))["error"],
            Json::parse(R"({"code":-32600,"message":"missing method"})"));
  EXPECT_EQ(Json::parse(*socket_exchange(endpoint_, R"({"method":"foo"})"))["error"],
            Json::parse(R"({"code":-32602,"message":"missing sessionId"})"))
      << "a line ended by the end of the stream is a request too";
  EXPECT_EQ(
      call(endpoint_, "sessions.heartbeat", {{"sessionId", "made-up"}, {"token", "x"}})["error"],
      Json::parse(R"({"code":-32001,"message":"unauthorized"})"));
  EXPECT_EQ(announced_->load(), 0);

  // Only the first line of a connection is answered.
  const auto two =
      socket_exchange(endpoint_, "{\"method\":\"admin.ping\",\"id\":1}\n{\"method\":\"x\"}\n");
  ASSERT_TRUE(two);
  EXPECT_EQ(std::count(two->begin(), two->end(), '\n'), 1);
  EXPECT_EQ(Json::parse(*two)["id"], 1);
}

TEST_F(SessionPipe, AdoptionIsSavedAnnouncedAndLimitedAndNeverDisplacesASpawnedSession) {
  serve();
  const auto spawned = registry().register_new_session("spawned", SessionSource::Spawned);
  registry().update_session(spawned.session_id, [](desktop::Session& s) { s.pid = 31337; });

  const Json adopted = call(endpoint_, "sessions.connect", {{"pid", 31337}, {"port", 7000}});
  ASSERT_TRUE(adopted.contains("result")) << adopted;
  EXPECT_EQ(announced_->load(), 1);
  auto kept = registry().get_session(spawned.session_id);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->project_id, "spawned");
  EXPECT_EQ(kept->source, SessionSource::Spawned);
  EXPECT_EQ(desktop::session::load_sessions_snapshot().size(), 2u) << "saved after the call";

  for (int i = 2; i <= 64; ++i)
    ASSERT_TRUE(call(endpoint_, "sessions.connect").contains("result")) << i;
  const Json refused = call(endpoint_, "sessions.connect");
  EXPECT_EQ(refused["error"],
            Json::parse(R"({"code":-32602,"message":"too many adopted sessions"})"));
  EXPECT_EQ(announced_->load(), 64);
}

bool snapshot_has_heartbeat() {
  const auto saved = desktop::session::load_sessions_snapshot();
  return saved.size() == 1 && saved[0].last_heartbeat.has_value();
}

TEST_F(SessionPipe, AHeartbeatIsSavedAndAnnouncedAMomentLaterSoThatItsAgeIsShown) {
  serve({.snapshot_delay = 50ms});
  const auto ids = registry().register_new_session(std::nullopt, SessionSource::Spawned);
  const Json auth{{"sessionId", ids.session_id}, {"token", ids.token}};
  ASSERT_EQ(call(endpoint_, "sessions.heartbeat", auth)["result"], (Json{{"ok", true}}));
  EXPECT_TRUE(eventually(snapshot_has_heartbeat)) << "written shortly after";
  EXPECT_TRUE(eventually([&] { return announced_->load() == 1; })) << "announced with the write";
  Json ready = auth;
  ready["port"] = 9100;
  ASSERT_EQ(call(endpoint_, "sessions.notify_rpc_ready", ready)["result"], (Json{{"ok", true}}));
  EXPECT_EQ(announced_->load(), 2);
  EXPECT_EQ(registry().get_session(ids.session_id)->state, SessionState::Running);
}

TEST_F(SessionPipe, AHeartbeatStillWaitingToBeSavedIsSavedWhenTheServerStops) {
  serve({.snapshot_delay = 1h});
  const auto ids = registry().register_new_session(std::nullopt, SessionSource::Spawned);
  const Json auth{{"sessionId", ids.session_id}, {"token", ids.token}};
  ASSERT_EQ(call(endpoint_, "sessions.heartbeat", auth)["result"], (Json{{"ok", true}}));
  ASSERT_FALSE(snapshot_has_heartbeat());
  server_->stop();
  EXPECT_TRUE(snapshot_has_heartbeat());
  server_.reset();

  // A change the front-end shows is on disk before its answer, a pending heartbeat with it.
  serve({.snapshot_delay = 1h});
  ASSERT_EQ(call(endpoint_, "sessions.heartbeat", auth)["result"], (Json{{"ok", true}}));
  Json activity = auth;
  activity["activity"] = "cooking";
  ASSERT_EQ(call(endpoint_, "sessions.set_activity", activity)["result"], (Json{{"ok", true}}));
  const auto saved = desktop::session::load_sessions_snapshot();
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].activity, "cooking");
  EXPECT_EQ(saved[0].last_heartbeat, registry().get_session(ids.session_id)->last_heartbeat);
}

TEST_F(SessionPipe, OversizedSilentAndBrokenRequestsAreEndedWithoutHarm) {
  serve();
  // A line cut at the limit is no JSON. (Exactly the limit: what is sent beyond it is never
  // read, and closing over unread bytes resets the connection.)
  const auto cut = socket_exchange(endpoint_, std::string(1 << 20, 'a'));
  ASSERT_TRUE(cut);
  EXPECT_EQ(Json::parse(*cut)["error"]["code"], -32700);
  // Bytes that are not UTF-8 close the connection unanswered.
  EXPECT_EQ(socket_exchange(endpoint_, "{\"method\":\"\xff\"}\n"), std::string());
  // A client that sends nothing is let go. (A short limit here only: a busy machine may take
  // longer than that to send the megabyte above.)
  server_->stop();
  server_.reset();
  serve({.read_timeout = 200ms});
  auto silent = platform::ipc::connect_local(endpoint_);
  ASSERT_TRUE(silent);
  auto nothing = platform::ipc::receive_all(silent->get(), 100,
                                            std::chrono::steady_clock::now() + fakes::scaled(5s));
  ASSERT_TRUE(nothing.has_value()) << "closed by the server, not by the test's own limit";
  EXPECT_EQ(*nothing, "");
  EXPECT_EQ(call(endpoint_, "admin.ping")["result"]["server"], "brackenfold-desktop");
}

TEST_F(SessionPipe, ALiveServerKeepsTheNameAndADeadOnesSocketIsTakenOver) {
  serve();
  fakes::CapturingLog log;
  auto second = desktop::session::SessionPipeServer::start(*runtime_, context_, endpoint_, "t");
  ASSERT_FALSE(second.has_value());
  const auto warnings =
      log.messages(base::log::Level::Warn, "brackenfold_desktop_lib::session::ipc");
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].rfind("Session IPC: callback channel unavailable (" + endpoint_ + "): ", 0),
            0u);
  EXPECT_EQ(call(endpoint_, "admin.ping")["result"]["server"], "brackenfold-desktop");

  // A socket file nobody answers on, as a crashed run leaves it.
  server_->stop();
  server_.reset();
  auto bound = platform::ipc::listen_local_exclusive(endpoint_);
  ASSERT_TRUE(bound.has_value());
  bound->reset(); // closed, the file stays
  ASSERT_TRUE(fs::exists(endpoint_));
  serve();
  EXPECT_EQ(call(endpoint_, "admin.ping")["result"]["server"], "brackenfold-desktop");
}

// The sockets process `pid` holds, by their numbers.
std::set<std::string> socket_inodes(pid_t pid) {
  std::set<std::string> sockets;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
    const auto target = fs::read_symlink(entry.path(), error);
    if (!error && target.native().starts_with("socket:"))
      sockets.insert(target.native());
  }
  return sockets;
}

// A program that something else in the process starts while a session talks, by a route that
// closes nothing (a library's own spawn), does not take the session's connection with it: it
// would hold the connection open after the server has ended it.
TEST_F(SessionPipe, AProgramStartedWhileAConnectionIsOpenDoesNotHoldIt) {
  serve({.read_timeout = 500ms});
  const auto before = socket_inodes(::getpid());
  auto silent = platform::ipc::connect_local(endpoint_);
  ASSERT_TRUE(silent);
  // The client's end and, once the server has taken the connection, its own.
  std::set<std::string> opened;
  ASSERT_TRUE(eventually([&] {
    opened.clear();
    std::ranges::set_difference(socket_inodes(::getpid()), before,
                                std::inserter(opened, opened.end()));
    return opened.size() >= 2;
  })) << "the server did not take the connection";

  pid_t child = 0;
  char program[] = "sleep";
  char seconds[] = "60";
  char* argv[] = {program, seconds, nullptr};
  // Returns once the program runs: what it was not to inherit is closed by then.
  ASSERT_EQ(::posix_spawnp(&child, program, nullptr, nullptr, argv, environ), 0);
  const auto held = socket_inodes(child);
  for (const auto& socket : opened)
    EXPECT_FALSE(held.contains(socket)) << socket << " is held by the program";
  // The server lets the silent connection go, and its end is gone for good.
  auto rest = platform::ipc::receive_all(silent->get(), 100,
                                         std::chrono::steady_clock::now() + fakes::scaled(5s));
  EXPECT_TRUE(rest.has_value()) << "the connection stayed open";
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
}

// Runs `body` in a child process as the user "nobody"; its exit code (127 when it could not
// change user). Only async-signal-safe calls happen in the child.
int as_other_user(const std::function<int()>& body) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0)
      ::_exit(127);
    // Changing user hides /proc/self/fd from the process; it reaches the socket through it.
    ::prctl(PR_SET_DUMPABLE, 1);
    ::_exit(body());
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 126;
}

TEST_F(SessionPipe, AnotherUsersConnectionIsRefused) {
  if (::geteuid() != 0)
    GTEST_SKIP() << "changing user needs root";
  serve();
  char address_path[108] = {};
  // The socket's path, reached through its folder so that its length does not matter.
  const int folder = ::open(fs::path(endpoint_).parent_path().c_str(), O_PATH | O_DIRECTORY);
  ASSERT_GE(folder, 0);
  std::snprintf(address_path, sizeof address_path, "/proc/self/fd/%d/%s", folder,
                fs::path(endpoint_).filename().c_str());
  const std::string ping = "{\"method\":\"admin.ping\",\"id\":1}\n";
  const auto try_ping = [&]() -> int {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, address_path, sizeof address_path);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
      return 10; // refused by the file's mode
    if (::send(fd, ping.data(), ping.size(), MSG_NOSIGNAL) < 0)
      return 12; // closed by the server before the request

    char buffer[256];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    return n > 0 ? 0 : 12; // 12: closed unanswered
  };
  EXPECT_EQ(as_other_user(try_ping), 10) << "the socket's mode keeps other users out";

  // With the file opened up, the peer check still turns the other user away.
  ::chmod(fs::path(endpoint_).parent_path().c_str(), 0777);
  ::chmod(endpoint_.c_str(), 0777);
  EXPECT_EQ(as_other_user(try_ping), 12);
  EXPECT_EQ(try_ping(), 0) << "this user is still answered";
  ::close(folder);
}

} // namespace
} // namespace session_test
