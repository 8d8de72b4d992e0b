#include "base/crypto/sha256.hpp"
#include "base/http/client.hpp"
#include "fakes/connect_proxy.hpp"
#include "fakes/files.hpp"
#include "fakes/http_server.hpp"
#include "fakes/scoped_env.hpp"
#include "fakes/test_dirs.hpp"
#include "fakes/through_proxy.hpp"
#include "fakes/tls_server.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

namespace client_integration_test {

using namespace base::http;
using namespace std::chrono_literals;

namespace {

template <typename Kind, typename T> bool failed_with(const std::expected<T, HttpError>& result) {
  return !result && result.error().template is<Kind>();
}

Request get(std::string url) {
  Request request;
  request.url = std::move(url);
  return request;
}

std::filesystem::path scratch(const std::string& name) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  auto dir = fakes::test_dir_root(BF_TEST_BINARY_DIR) / "scratch" / info->name();
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir / name;
}

} // namespace

TEST(HttpClient, SendsDefaultAndOwnHeadersAndReadsTheAnswer) {
  fakes::HttpServer server;
  server.route("/ok", {200, R"({"a":1})", "application/json", {{"X-Reply", "yes"}}});
  server.route("/gone", {410, "gone", "text/plain"});
  ClientOptions options;
  options.user_agent = "zel/0.31.1";
  options.default_headers = {{"authorization", "Bearer secret", true}, {"X-Default", "d"}};
  const Client client(options);

  Request request = get(server.url("/ok?q=tool+kit"));
  request.headers = {{"X-Default", "mine"}};
  const auto ok = client.send(request);
  ASSERT_TRUE(ok) << ok.error().message();
  EXPECT_EQ(ok->status, 200);
  EXPECT_EQ(ok->body, R"({"a":1})");
  EXPECT_EQ(ok->header("X-REPLY"), "yes");
  EXPECT_EQ(ok->url, request.url);
  const auto sent = server.requests().at(0);
  EXPECT_EQ(sent.target, "/ok?q=tool+kit");
  EXPECT_EQ(sent.header("User-Agent"), "zel/0.31.1");
  EXPECT_EQ(sent.header("Authorization"), "Bearer secret");
  EXPECT_EQ(sent.header("X-Default"), "mine") << "the request's own header wins";

  Request post = get(server.url("/ok"));
  post.method = "POST";
  post.body = R"({"b":2})";
  ASSERT_TRUE(client.send(post));
  EXPECT_EQ(server.requests().back().method, "POST");
  EXPECT_EQ(server.requests().back().body, R"({"b":2})");

  const auto gone = client.send(get(server.url("/gone")));
  ASSERT_TRUE(gone) << "a failing status is an answer, not an error";
  EXPECT_EQ(gone->status, 410);
  EXPECT_FALSE(gone->success());
  EXPECT_EQ(gone->status_error().message(), "HTTP status 410 Gone for " + server.url("/gone"));
}

TEST(HttpClient, RefusesWhatItMustNotSendBeforeConnecting) {
  fakes::HttpServer server;
  server.route("/ok", {200, "x"});
  for (const char* url :
       {"file:///etc/passwd", "ftp://127.0.0.1/x", "127.0.0.1/x", "", "http://", "gopher://a/"}) {
    EXPECT_TRUE(failed_with<UnsupportedUrl>(Client().send(get(url)))) << url;
  }
  ClientOptions strict;
  strict.https_only = true;
  const auto refused = Client(strict).send(get(server.url("/ok")));
  ASSERT_TRUE(failed_with<UnsupportedUrl>(refused));
  EXPECT_EQ(refused.error().message(), "the URL " + server.url("/ok") + " is not an https URL");

  // A line break in a value would smuggle a header of its own; the value is never shown.
  for (const Header& bad :
       {Header("X-Token", "a\r\nX-Admin: yes", true), Header("X-Nul", {"a\0b", 3}),
        Header("Bad Name", "v"), Header("", "v")}) {
    Request request = get(server.url("/ok"));
    request.headers = {bad};
    const auto result = Client().send(request);
    ASSERT_TRUE(failed_with<InvalidHeader>(result)) << bad.name;
    EXPECT_EQ(result.error().message().find("X-Admin"), std::string::npos);
  }
  EXPECT_TRUE(server.requests().empty()) << "nothing was sent";
}

TEST(HttpClient, FollowsRedirectsButKeepsCredentialsWithTheirOrigin) {
  fakes::HttpServer server;
  fakes::HttpServer elsewhere;
  server.route("/final", {200, "here"});
  server.route("/relative", {302, "", "text/plain", {{"Location", "/final"}}});
  server.route("/away", {307, "", "text/plain", {{"Location", elsewhere.url("/landing")}}});
  server.route("/ftp", {302, "", "text/plain", {{"Location", "ftp://127.0.0.1/x"}}});
  server.route("/loop", {302, "", "text/plain", {{"Location", "/loop"}}});
  server.route("/see-other", {303, "", "text/plain", {{"Location", "/final"}}});
  elsewhere.route("/landing", {200, "there"});
  ClientOptions options;
  options.default_headers = {{"X-Session", "s3cret", true}};
  const Client client(options);

  Request request = get(server.url("/relative"));
  request.headers = {{"Authorization", "Bearer t"}};
  const auto same = client.send(request);
  ASSERT_TRUE(same) << same.error().message();
  EXPECT_EQ(same->body, "here");
  EXPECT_EQ(same->url, server.url("/final"));
  EXPECT_EQ(server.requests().back().header("Authorization"), "Bearer t");
  EXPECT_EQ(server.requests().back().header("X-Session"), "s3cret");

  request.url = server.url("/away");
  const auto away = client.send(request);
  ASSERT_TRUE(away) << away.error().message();
  EXPECT_EQ(away->body, "there");
  const auto landed = elsewhere.requests().at(0);
  EXPECT_FALSE(landed.has_header("Authorization"));
  EXPECT_FALSE(landed.has_header("X-Session"));

  EXPECT_TRUE(failed_with<UnsupportedUrl>(client.send(get(server.url("/ftp")))));
  EXPECT_TRUE(failed_with<TooManyRedirects>(client.send(get(server.url("/loop")))));

  Request post = get(server.url("/see-other"));
  post.method = "POST";
  post.body = "form";
  ASSERT_TRUE(client.send(post));
  EXPECT_EQ(server.requests().back().method, "GET");
  EXPECT_EQ(server.requests().back().path, "/final");

  ClientOptions no_follow;
  no_follow.max_redirects = 0;
  const auto redirect = Client(no_follow).send(get(server.url("/relative")));
  ASSERT_TRUE(redirect);
  EXPECT_EQ(redirect->status, 302);
  EXPECT_EQ(redirect->header("location"), "/final");
}

namespace {

// 'a', 'b', ... 'z', 'a', ... for `size` bytes.
std::string pattern(std::uint64_t size) {
  std::string out(size, '\0');
  for (std::uint64_t i = 0; i < size; ++i)
    out[i] = static_cast<char>('a' + i % 26);
  return out;
}

// The pattern's bytes handed over in pieces of at most `piece`.
BodyStream counting_stream(std::uint64_t size, std::size_t piece, std::size_t* reads = nullptr) {
  auto sent = std::make_shared<std::uint64_t>(0);
  return BodyStream{size, [=](std::span<char> buffer) -> std::expected<std::size_t, std::string> {
                      const std::size_t n = static_cast<std::size_t>(
                          std::min<std::uint64_t>({buffer.size(), piece, size - *sent}));
                      for (std::size_t i = 0; i < n; ++i)
                        buffer[i] = static_cast<char>('a' + (*sent + i) % 26);
                      *sent += n;
                      if (reads != nullptr)
                        ++*reads;
                      return n;
                    }};
}

} // namespace

TEST(HttpClient, StreamsARequestBodyOfItsAnnouncedLength) {
  fakes::HttpServer server;
  server.route("/put", {200, "stored"});
  server.route("/moved", {307, "", "text/plain", {{"Location", "/put"}}});
  const Client client;

  for (const std::uint64_t size : {std::uint64_t{0}, std::uint64_t{5}, std::uint64_t{300'000}}) {
    Request put = get(server.url("/put"));
    put.method = "PUT";
    put.headers = {{"Content-Length", std::to_string(size)}, {"x-amz-acl", "private"}};
    std::size_t reads = 0;
    put.body_stream = counting_stream(size, 4096, &reads);
    const auto answer = client.send(put);
    ASSERT_TRUE(answer) << answer.error().message();
    EXPECT_EQ(answer->body, "stored");
    const auto sent = server.requests().back();
    EXPECT_EQ(sent.method, "PUT");
    EXPECT_EQ(sent.body.size(), size);
    EXPECT_EQ(sent.body, pattern(size));
    EXPECT_EQ(sent.header("Content-Length"), std::to_string(size));
    EXPECT_EQ(sent.headers.count("Content-Length"), 1u);
    EXPECT_FALSE(sent.has_header("Content-Type"));
    EXPECT_FALSE(sent.has_header("Transfer-Encoding"));
    EXPECT_EQ(sent.header("x-amz-acl"), "private");
    EXPECT_GE(reads, size / 4096) << "pulled in pieces, never whole";
  }

  Request failing = get(server.url("/put"));
  failing.method = "PUT";
  failing.body_stream =
      BodyStream{10, [](std::span<char>) -> std::expected<std::size_t, std::string> {
                   return std::unexpected(std::string("disk went away"));
                 }};
  const auto failed = client.send(failing);
  ASSERT_TRUE(failed_with<TransferFailed>(failed));
  EXPECT_NE(failed.error().message().find("disk went away"), std::string::npos)
      << failed.error().message();

  // A streamed body cannot be sent again: the redirect is the answer.
  Request moved = get(server.url("/moved"));
  moved.method = "PUT";
  moved.body_stream = counting_stream(3, 3);
  const auto redirect = client.send(moved);
  ASSERT_TRUE(redirect) << redirect.error().message();
  EXPECT_EQ(redirect->status, 307);
}

TEST(HttpClient, SendsAMultipartFormInItsOrder) {
  fakes::HttpServer server;
  server.route("/api/", {200, "{}"});
  Request post = get(server.url("/api/"));
  post.method = "POST";
  post.headers = {{"Referer", "https://example.com"}};
  const std::string bytes("\x00\x01zip\xff", 6);
  post.form = {{"json", R"(["m",[],{}])"},
               {"data", bytes, "unnamed.bin", "application/octet-stream"}};
  ASSERT_TRUE(Client().send(post));
  const auto sent = server.requests().back();
  EXPECT_TRUE(sent.header("Content-Type").starts_with("multipart/form-data; boundary="))
      << sent.header("Content-Type");
  ASSERT_EQ(sent.parts.size(), 2u);
  EXPECT_EQ(sent.parts[0].name, "json");
  EXPECT_EQ(sent.parts[0].filename, "");
  EXPECT_EQ(sent.parts[0].content_type, "");
  EXPECT_EQ(sent.parts[0].content, R"(["m",[],{}])");
  EXPECT_EQ(sent.parts[1].name, "data");
  EXPECT_EQ(sent.parts[1].filename, "unnamed.bin");
  EXPECT_EQ(sent.parts[1].content_type, "application/octet-stream");
  EXPECT_EQ(sent.parts[1].content, bytes);
  EXPECT_EQ(sent.header("Referer"), "https://example.com");
}

TEST(HttpClient, CapsTheBodyWhetherItsSizeIsAnnouncedOrNot) {
  fakes::HttpServer server;
  server.route("/exact", {200, std::string(1000, 'a')});
  server.route("/announced", {200, std::string(1001, 'a')});
  server.route("/chunked", {200, std::string(300'000, 'a'), "text/plain", {}, 0ms, true});
  ClientOptions options;
  options.max_body_bytes = 1000;
  const Client client(options);
  const auto exact = client.send(get(server.url("/exact")));
  ASSERT_TRUE(exact) << exact.error().message();
  EXPECT_EQ(exact->body.size(), 1000u);
  for (const char* path : {"/announced", "/chunked"}) {
    const auto refused = client.send(get(server.url(path)));
    ASSERT_TRUE(failed_with<BodyTooLarge>(refused)) << path;
    EXPECT_EQ(refused.error().message(),
              "the response from " + server.url(path) + " is larger than the limit of 1000 bytes");
    EXPECT_EQ(response_status_of(refused.error()), 200);
  }
}

TEST(HttpClient, StreamsWithProgressAndStopsOnCancelSinkOrTimeOut) {
  fakes::HttpServer server;
  const std::string big(200'000, 'z');
  server.route("/big", {200, big, "application/octet-stream"});
  server.route("/slow", {200, "late", "text/plain", {}, 800ms});
  server.route("/dribble", {200, "abc", "text/plain", {}, 0ms, true, 700ms});
  const Client client;
  std::string received;
  std::uint64_t last = 0;
  std::optional<std::uint64_t> announced;
  const auto streamed = client.stream(
      get(server.url("/big")),
      [&](std::span<const char> piece) {
        received.append(piece.data(), piece.size());
        return true;
      },
      [&](std::uint64_t got, std::optional<std::uint64_t> total) {
        last = std::max(last, got);
        announced = total;
      });
  ASSERT_TRUE(streamed) << streamed.error().message();
  EXPECT_EQ(received, big);
  EXPECT_TRUE(streamed->body.empty());
  EXPECT_EQ(last, big.size());
  EXPECT_EQ(announced, big.size());

  EXPECT_TRUE(failed_with<Cancelled>(
      client.stream(get(server.url("/big")), [](std::span<const char>) { return false; })));
  const std::atomic<bool> cancel{true};
  EXPECT_TRUE(failed_with<Cancelled>(client.send(get(server.url("/big")), &cancel)));

  ClientOptions quick;
  quick.timeout = 300ms;
  const auto before_head = Client(quick).send(get(server.url("/slow")));
  ASSERT_TRUE(failed_with<TimedOut>(before_head));
  EXPECT_EQ(response_status_of(before_head.error()), 0);
  const auto in_body = Client(quick).send(get(server.url("/dribble")));
  ASSERT_TRUE(failed_with<TimedOut>(in_body));
  EXPECT_EQ(response_status_of(in_body.error()), 200) << "the head had arrived";

  const auto refused = client.send(get("http://127.0.0.1:1/closed"));
  ASSERT_TRUE(failed_with<TransferFailed>(refused));
  EXPECT_EQ(response_status_of(refused.error()), 0);
}

TEST(HttpClient, DownloadsToAFileWithItsDigestOnlyForASuccess) {
  fakes::HttpServer server;
  const std::string archive(300'000, 'q');
  server.route("/archive", {200, archive, "application/octet-stream", {}, 0ms, true});
  server.route("/empty", {200, "", "application/octet-stream"});
  server.route("/missing", {404, "not here", "text/plain"});
  const Client client;
  const auto file = scratch("archive.part");

  std::uint64_t last = 0;
  const auto done = client.download(get(server.url("/archive")), file,
                                    [&](std::uint64_t got, auto) { last = got; });
  ASSERT_TRUE(done) << done.error().message();
  EXPECT_EQ(done->response.status, 200);
  EXPECT_EQ(done->size, archive.size());
  EXPECT_EQ(done->sha256, base::crypto::to_hex(base::crypto::sha256(archive)));
  EXPECT_EQ(fakes::read_file(file), archive);
  EXPECT_EQ(last, archive.size());

  const auto empty = client.download(get(server.url("/empty")), file);
  ASSERT_TRUE(empty) << empty.error().message();
  EXPECT_EQ(empty->size, 0u);
  EXPECT_EQ(empty->sha256, base::crypto::to_hex(base::crypto::sha256("")));
  EXPECT_EQ(fakes::read_file(file), "") << "truncated";

  const auto untouched = scratch("never.part");
  const auto missing = client.download(get(server.url("/missing")), untouched);
  ASSERT_TRUE(missing) << missing.error().message();
  EXPECT_EQ(missing->response.status, 404);
  EXPECT_TRUE(missing->sha256.empty());
  EXPECT_FALSE(std::filesystem::exists(untouched));

  const auto nowhere = untouched.parent_path() / "no-such-folder" / "x.part";
  EXPECT_TRUE(failed_with<FileWriteFailed>(client.download(get(server.url("/archive")), nowhere)));
}

TEST(HttpClient, CopiesShareTheLimitOnRequestsAtOnce) {
  fakes::HttpServer server;
  server.route("/wait", {200, "ok", "text/plain", {}, 150ms});
  ClientOptions options;
  options.max_concurrent_requests = 2;
  const Client client(options);
  std::vector<std::thread> threads;
  for (int i = 0; i < 5; ++i)
    threads.emplace_back(
        [copy = client, &server] { EXPECT_TRUE(copy.send(get(server.url("/wait")))); });
  for (auto& thread : threads)
    thread.join();
  EXPECT_EQ(server.requests().size(), 5u);
  EXPECT_LE(server.max_in_flight(), 2);
}

TEST(HttpClient, RefusesAServerWhoseCertificateIsNotTrusted) {
  fakes::UntrustedTlsServer server(scratch("tls").parent_path());
  ASSERT_NE(server.port(), 0) << "openssl s_server did not start";
  const auto refused = Client().send(get(server.url("/")));
  ASSERT_TRUE(failed_with<TransferFailed>(refused));
  EXPECT_NE(refused.error().message().find("certificate"), std::string::npos)
      << refused.error().message();
}

// The proxy opens the tunnel, and the server behind it never answers as one: the tunnel closes,
// nothing comes through it, or what comes is no TLS. The proxy's "200 Connection established" is
// no answer of the server's, so the request never reached a server that could answer it, as when
// the same outage comes without a proxy; a download leaves no file.
TEST(HttpClient, AServerThatFailsBehindAnOpenedTunnelNeverAnswered) {
  using Tunnel = fakes::ConnectProxy::Tunnel;
  const auto file = scratch("archive.part");
  struct Case {
    Tunnel tunnel;
    const char* name;
  };
  for (const auto& [tunnel, name] : {Case{Tunnel::Closes, "closes"}, Case{Tunnel::Silent, "silent"},
                                     Case{Tunnel::Garbage, "garbage"}}) {
    SCOPED_TRACE(name);
    fakes::ConnectProxy proxy(tunnel);
    const fakes::ThroughProxy through(proxy.origin());
    ClientOptions options;
    // A tunnel that never speaks is given up on only at the connect time-out.
    if (tunnel == Tunnel::Silent)
      options.connect_timeout = 300ms;
    const Client client(options);
    const auto sent = client.send(get("https://server.invalid/index"));
    const auto downloaded = client.download(get("https://server.invalid/archive"), file);
    ASSERT_FALSE(sent);
    ASSERT_FALSE(downloaded);
    for (const HttpError* error : {&sent.error(), &downloaded.error()}) {
      EXPECT_EQ(response_status_of(*error), 0) << error->message();
      EXPECT_TRUE(request_unanswered(*error)) << error->message();
      if (tunnel == Tunnel::Silent)
        EXPECT_TRUE(error->is<TimedOut>()) << error->message();
      else
        EXPECT_TRUE(error->is<TransferFailed>()) << error->message();
    }
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(proxy.requests(), (std::vector<std::string>{"CONNECT server.invalid:443 HTTP/1.1",
                                                          "CONNECT server.invalid:443 HTTP/1.1"}));
  }
}

} // namespace client_integration_test
