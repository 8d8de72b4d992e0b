// The shared client against the application's real remote-control API on a port of the test's
// own.
#include "programs/remote_client/remote_client.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include "desktop/claude/mcp_plugin_switch.hpp"
#include "desktop/remote_api/remote_api_fixture.hpp"
#include "fakes/http_server.hpp"

namespace programs::remote_client {
namespace {

namespace fs = std::filesystem;

struct RemoteClientTest : remote_api_test::RemoteApiFixture {
  fs::path token_file() {
    const fs::path file = home.path() / "token";
    std::ofstream(file, std::ios::binary) << token();
    return file;
  }
};

TEST_F(RemoteClientTest, ListsAndRunsTheProgramsCommands) {
  RemoteClient client(FoundToken{token(), std::nullopt});
  EXPECT_EQ(client.port(), port);

  const auto commands = client.commands();
  ASSERT_TRUE(commands) << commands.error().message();
  EXPECT_EQ(nlohmann::json::parse(*commands)["commands"].size(), 46u);

  const auto manifest = client.manifest();
  ASSERT_TRUE(manifest) << manifest.error().message();
  EXPECT_EQ(nlohmann::json::parse(*manifest)["commands"][0]["name"], "get_projects");

  const auto projects = client.invoke("get_projects", "");
  ASSERT_TRUE(projects) << projects.error().message();
  EXPECT_EQ(*projects, "[]");

  const auto set = client.invoke("set_remote_session_compat", R"({"enabled":false})");
  ASSERT_TRUE(set) << set.error().message();
  EXPECT_EQ(client.invoke("get_remote_session_compat", "").value_or(""), "false");
}

TEST_F(RemoteClientTest, AnswersTheApisErrorsAsTheirOwnKinds) {
  RemoteClient client(FoundToken{token(), std::nullopt});
  const auto unknown = client.invoke("no_such_command", "{}");
  ASSERT_FALSE(unknown);
  ASSERT_TRUE(unknown.error().is<ApiError>());
  EXPECT_EQ(unknown.error().message(), "unknown or unsupported command 'no_such_command' (GET "
                                       "/v1/commands lists supported names)");
  EXPECT_EQ(unknown.error().get_if<ApiError>()->status, 400);

  const auto bad = client.invoke("sessions_kill", "{}");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().message(),
            "invalid argument 'session_id': invalid type: null, expected a string");

  RemoteClient stranger(FoundToken{"0123", std::nullopt});
  const auto refused = stranger.manifest();
  ASSERT_FALSE(refused);
  ASSERT_TRUE(refused.error().is<TokenRefused>());
  EXPECT_TRUE(refused.error().message().starts_with("bearer token rejected: "));
}

TEST_F(RemoteClientTest, ARefusedTokenIsReadAgainFromItsFileOnce) {
  const fs::path file = token_file();
  RemoteClient client(FoundToken{token(), file});
  ASSERT_TRUE(client.commands());

  // The user makes a new token; the application writes it to the file the client read.
  const auto fresh = desktop::claude::regenerate_remote_api_token();
  ASSERT_TRUE(fresh);
  std::ofstream(file, std::ios::binary | std::ios::trunc) << *fresh;
  const auto after = client.commands();
  EXPECT_TRUE(after) << after.error().message();

  // A file that still holds a refused token gives up after the one more read.
  ASSERT_TRUE(desktop::claude::regenerate_remote_api_token());
  const auto stale = client.commands();
  ASSERT_FALSE(stale);
  EXPECT_TRUE(stale.error().is<TokenRefused>());
}

TEST_F(RemoteClientTest, SaysTheProgramIsNotRunningWhenNothingAnswers) {
  const fakes::RefusingPort nobody;
  const std::uint16_t silent = nobody.port();
  RemoteClient client(FoundToken{token(), std::nullopt}, silent);
  const auto answer = client.commands();
  ASSERT_FALSE(answer);
  ASSERT_TRUE(answer.error().is<NotRunning>()) << answer.error().message();
  EXPECT_EQ(answer.error().message(),
            fmt::format("Brackenfold is not running: nothing answers on 127.0.0.1:{}. Start "
                        "Brackenfold and try again.",
                        silent));
}

TEST_F(RemoteClientTest, CancellingStopsWaitingForTheAnswer) {
  RemoteClient client(FoundToken{token(), std::nullopt});
  std::atomic<bool> cancel{true};
  const auto answer = client.invoke("get_projects", "", &cancel);
  ASSERT_FALSE(answer);
  EXPECT_TRUE(answer.error().is<Cancelled>());
}

// Another program on the API's port: a web server's error page or a success that is no JSON,
// or a peer that does not speak HTTP at all, is told apart from the API's own answers.
TEST(RemoteClientPeerTest, SaysWhenSomethingElseHoldsThePort) {
  fakes::HttpServer web;
  web.route("/v1/manifest", [](const fakes::LoggedRequest&) {
    return fakes::ScriptedAnswer{502, "<html><body>" + std::string(5000, 'x') + "</body></html>",
                                 "text/html"};
  });
  web.route("/v1/invoke", [](const fakes::LoggedRequest&) {
    return fakes::ScriptedAnswer{200, "<html>hello</html>", "text/html; charset=utf-8"};
  });
  web.route("/v1/commands", [](const fakes::LoggedRequest&) {
    // The API's own plain-text refusal stays the API's error.
    return fakes::ScriptedAnswer{415, "Expected request with `Content-Type: application/json`",
                                 "text/plain; charset=utf-8"};
  });
  RemoteClient client(FoundToken{"secret", std::nullopt}, static_cast<std::uint16_t>(web.port()));
  const auto page = client.manifest();
  ASSERT_FALSE(page);
  ASSERT_TRUE(page.error().is<NotBrackenfold>()) << page.error().message();
  EXPECT_EQ(page.error().message(),
            fmt::format("Something other than Brackenfold answers on 127.0.0.1:{} (it answered "
                        "HTTP 502 Bad Gateway): another program holds the port of Brackenfold's "
                        "Remote Control API.",
                        web.port()));
  const auto success = client.invoke("get_projects", "");
  ASSERT_FALSE(success);
  EXPECT_TRUE(success.error().is<NotBrackenfold>());
  const auto refusal = client.commands();
  ASSERT_FALSE(refusal);
  EXPECT_EQ(refusal.error().message(), "Expected request with `Content-Type: application/json`");

  // A listener that greets with a line of its own protocol.
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(listener, 1), 0);
  socklen_t length = sizeof address;
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  std::thread peer([listener] {
    const int connection = ::accept(listener, nullptr, nullptr);
    char request[4096];
    [[maybe_unused]] const auto read = ::read(connection, request, sizeof request);
    const std::string banner = "SSH-2.0-OpenSSH_9.2\r\n";
    [[maybe_unused]] const auto written = ::write(connection, banner.data(), banner.size());
    ::close(connection);
  });
  RemoteClient stranger(FoundToken{"secret", std::nullopt}, ntohs(address.sin_port));
  const auto garbled = stranger.commands();
  peer.join();
  ::close(listener);
  ASSERT_FALSE(garbled);
  ASSERT_TRUE(garbled.error().is<NotBrackenfold>()) << garbled.error().message();
  EXPECT_NE(garbled.error().message().find("(it does not speak HTTP)"), std::string::npos);
}

} // namespace
} // namespace programs::remote_client
