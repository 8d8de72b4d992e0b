#include "base/endpoints/endpoints.hpp"
#include "fakes/capturing_log.hpp"
#include "fakes/connect_proxy.hpp"
#include "fakes/fake_registry.hpp"
#include "fakes/scoped_env.hpp"
#include "fakes/through_proxy.hpp"
#include "platform/host.hpp"
#include "zel/core/registry/api_registry.hpp"
#include "zel/core/registry/git_index_registry.hpp"
#include "zel/core/registry/registry_set.hpp"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

namespace api_registry_integration_test {

using namespace zel::core;
using fakes::FakeRegistry;
using zel::config::RegistrySourceConfig;
using zel::config::RegistryType;

namespace {

// `text` as one gzip member.
std::string gzipped(const std::string& text) {
  z_stream stream{};
  deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&stream, text.size()), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  stream.avail_in = static_cast<uInt>(text.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

// Points the cloud service's address at a loopback origin for the life of the object.
class CloudOrigin {
public:
  explicit CloudOrigin(const std::string& origin) {
    ::setenv(std::string(base::endpoints::kCloudApiOriginVariable).c_str(), origin.c_str(), 1);
  }
  ~CloudOrigin() { ::unsetenv(std::string(base::endpoints::kCloudApiOriginVariable).c_str()); }
};

RegistrySet build(std::vector<RegistrySourceConfig> sources,
                  std::optional<std::string> token = std::nullopt) {
  auto set = build_registry_client(sources, "/nonexistent/registry-cache", token);
  EXPECT_TRUE(set) << set.error().message();
  return set ? std::move(*set) : RegistrySet{};
}

RegistrySourceConfig api(std::string name, std::string url) {
  return {std::move(name), std::move(url), RegistryType::Api};
}

const std::string kHost(platform::host().package_platform_key);

std::string build_for(const std::string& version, const std::string& platform,
                      const std::string& extra = "") {
  return FakeRegistry::entry("acme/tool", version,
                             R"("platform":")" + platform + "\"" +
                                 (extra.empty() ? "" : "," + extra));
}

// An HTTP proxy on loopback that answers one request, a tunnel's CONNECT, with 403.
class RefusingProxy {
public:
  RefusingProxy() {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), size);
    ::listen(listener_, 1);
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
    thread_ = std::jthread([this] { serve(); });
  }
  ~RefusingProxy() {
    ::shutdown(listener_, SHUT_RDWR);
    thread_ = {};
    ::close(listener_);
  }

  std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }
  // The request line it was sent; read once its answer is in.
  std::string first_line() {
    thread_ = {};
    return head_.substr(0, head_.find("\r\n"));
  }

private:
  void serve() {
    const int client = ::accept(listener_, nullptr, nullptr);
    if (client < 0)
      return;
    char buffer[4096];
    while (head_.find("\r\n\r\n") == std::string::npos) {
      const auto n = ::read(client, buffer, sizeof buffer);
      if (n <= 0)
        break;
      head_.append(buffer, static_cast<std::size_t>(n));
    }
    const std::string_view refusal = "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n";
    (void)!::write(client, refusal.data(), refusal.size());
    ::close(client);
  }

  int listener_ = -1;
  int port_ = 0;
  std::string head_;
  std::jthread thread_;
};

} // namespace

TEST(ApiRegistry, SendsEncodedRequestLinesWithTheUserAgentAndNothingElse) {
  FakeRegistry registry("/v1/registry");
  registry.search(R"({"packages":[)" + FakeRegistry::entry("acme/tool kit", "1.0.0") +
                  R"(],"total":7,"extra":"ignored"})");
  registry.versions("acme/tool+kit", {FakeRegistry::entry("acme/tool kit", "1.0.0")});
  registry.builds("a/b%2Fc", "1.0.0%2Bb1", {FakeRegistry::entry("a/b/c", "1.0.0+b1")});
  fakes::CapturingLog log;
  const RegistrySet set = build({api("studio", registry.base_url() + "//")});
  const PackageRegistry& studio = *set.registries()[0];

  const auto found = studio.search("tool kit");
  ASSERT_TRUE(found) << found.error().message();
  EXPECT_EQ(found->total, 7u) << "the registry's own count";
  ASSERT_EQ(found->packages.size(), 1u);
  ASSERT_TRUE(studio.get_versions("acme/tool kit"));
  ASSERT_TRUE(studio.get_version("a/b/c", "1.0.0+b1"));
  ASSERT_TRUE(studio.refresh());

  const auto requests = registry.requests();
  ASSERT_EQ(requests.size(), 3u) << "refresh sends nothing";
  EXPECT_EQ(requests[0].target, "/v1/registry/packages?q=tool+kit");
  EXPECT_EQ(requests[1].target, "/v1/registry/packages/acme/tool+kit");
  EXPECT_EQ(requests[2].target, "/v1/registry/packages/a/b%2Fc/1.0.0%2Bb1");
  for (const auto& request : requests) {
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.header("User-Agent"), "zel/0.31.1");
    EXPECT_FALSE(request.has_header("Authorization"));
    EXPECT_TRUE(request.body.empty());
  }
  const auto records = log.records();
  EXPECT_NE(std::find(records.begin(), records.end(),
                      fakes::LogRecord{"zel_core::registry::api", base::log::Level::Info,
                                       "Registry 'studio' search for 'tool kit': 7 results"}),
            records.end());
  EXPECT_NE(std::find(records.begin(), records.end(),
                      fakes::LogRecord{"zel_core::registry::api", base::log::Level::Debug,
                                       "API registry get_versions: " + registry.base_url() +
                                           "/packages/acme/tool+kit"}),
            records.end());
}

TEST(ApiRegistry, NamesAndVersionsStayUnderTheBasePath) {
  FakeRegistry registry("/v1/registry");
  const RegistrySet set = build({api("main", registry.base_url())});
  const PackageRegistry& main = *set.registries()[0];
  EXPECT_FALSE(main.get_versions("../../x"));
  EXPECT_FALSE(main.get_versions(".."));
  EXPECT_FALSE(main.get_version("acme/tool", ".."));
  EXPECT_FALSE(main.get_version("../..", "1.0.0"));
  const auto requests = registry.requests();
  ASSERT_EQ(requests.size(), 4u);
  for (const auto& request : requests)
    EXPECT_TRUE(request.target.starts_with("/v1/registry/packages/")) << request.target;
}

TEST(ApiRegistry, AnswersForMissingThingsFailingServersAndBadBodies) {
  FakeRegistry registry;
  registry.versions("acme/empty", {});
  registry.builds("acme/tool", "1.0.0", {});
  registry.answer("/packages/acme/boom", 500, "oops", "text/plain");
  registry.answer("/packages/acme/locked", 401, "no", "text/plain");
  registry.answer("/packages/acme/html", 200, "<html><body>hi</body></html>", "text/html");
  fakes::CapturingLog log;
  const RegistrySet set = build({api("main", registry.base_url())});
  const PackageRegistry& main = *set.registries()[0];

  const auto search = main.search("nothing");
  ASSERT_TRUE(search);
  EXPECT_EQ(*search, SearchResults{}) << "a 404 search is an empty result";
  const auto records = log.records();
  EXPECT_TRUE(std::none_of(records.begin(), records.end(), [](const auto& r) {
    return r.level == base::log::Level::Info;
  })) << "a 404 search writes no info line";

  EXPECT_EQ(main.get_versions("acme/missing").error().message(),
            "Package 'acme/missing' not found in registry");
  EXPECT_EQ(main.get_version("acme/missing", "2.0").error().message(),
            "Version '2.0' of package 'acme/missing' not found in registry");
  EXPECT_TRUE(main.get_version("acme/tool", "1.0.0").error().is<RegistryError::VersionNotFound>())
      << "no builds is the same as a 404";
  const auto empty = main.get_versions("acme/empty");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());

  const auto boom = main.get_versions("acme/boom");
  ASSERT_FALSE(boom);
  EXPECT_TRUE(boom.error().is<RegistryError::NetworkError>());
  EXPECT_FALSE(boom.error().unreachable()) << "a server that answers, even with 500, was reached";
  EXPECT_EQ(boom.error().message(), "Registry answered HTTP status 500 Internal Server Error for " +
                                        registry.base_url() + "/packages/acme/boom");
  const auto locked = main.get_versions("acme/locked");
  EXPECT_TRUE(locked.error().is<RegistryError::NetworkError>());
  EXPECT_FALSE(locked.error().unreachable());

  // A gateway before a registry that is down answers for it: the registry could not be asked,
  // and the message says what came back.
  for (const auto& [status, reason] : std::vector<std::pair<int, std::string>>{
           {502, "Bad Gateway"}, {503, "Service Unavailable"}, {504, "Gateway Timeout"}}) {
    registry.answer("/packages/acme/behind", status, "down", "text/plain");
    const auto down = main.get_versions("acme/behind");
    ASSERT_FALSE(down) << status;
    EXPECT_TRUE(down.error().unreachable()) << status;
    EXPECT_EQ(down.error().unreachable_registry(), "main");
    EXPECT_EQ(down.error().message(),
              fmt::format("Registry answered HTTP status {} {} for {}", status, reason,
                          registry.base_url() + "/packages/acme/behind"));
  }

  const auto html = main.get_versions("acme/html");
  ASSERT_FALSE(html);
  EXPECT_EQ(html.error().message(), "Failed to parse registry data: error decoding response body "
                                    "from " +
                                        registry.base_url() +
                                        "/packages/acme/html: expected value at line 1 column 1");

  const std::pair<std::string, std::string> bad_totals[] = {
      {R"({"packages":[]})", "missing field `total`"},
      {R"({"packages":[],"total":-1})", "invalid value: integer `-1`, expected u64"},
      {R"({"packages":[],"total":1.5})", "invalid type: floating point `1.5`, expected u64"},
  };
  for (const auto& [body, detail] : bad_totals) {
    registry.search(body);
    const auto refused = main.search("x");
    ASSERT_FALSE(refused) << body;
    EXPECT_TRUE(refused.error().is<RegistryError::ParseError>());
    EXPECT_NE(refused.error().message().find(detail), std::string::npos)
        << refused.error().message();
  }
  registry.search("[[],3]");
  EXPECT_EQ(main.search("x")->total, 3u) << "the positional form";

  EXPECT_FALSE(html.error().unreachable());

  const auto closed = build({api("closed", "http://127.0.0.1:1")});
  const auto refused = closed.registries()[0]->get_versions("a/b");
  EXPECT_TRUE(refused.error().is<RegistryError::NetworkError>());
  EXPECT_TRUE(refused.error().unreachable()) << "a refused connection never reached a registry";
  EXPECT_EQ(refused.error().unreachable_registry(), "closed");
  EXPECT_THAT(refused.error().message(),
              ::testing::StartsWith("Failed to connect to registry: request to "));
}

// A proxy that refuses the tunnel to an HTTPS registry stands where the registry would: what it
// answers is no answer of the registry's, which could not be asked.
TEST(ApiRegistry, AProxyThatRefusesTheTunnelLeavesTheRegistryUnasked) {
  RefusingProxy proxy;
  const fakes::ThroughProxy through(proxy.origin());
  const auto set = build({api("studio", "https://registry.invalid/v1")});
  const auto refused = set.registries()[0]->get_versions("acme/tool");
  ASSERT_FALSE(refused);
  EXPECT_EQ(proxy.first_line(), "CONNECT registry.invalid:443 HTTP/1.1");
  EXPECT_TRUE(refused.error().unreachable()) << refused.error().message();
  EXPECT_EQ(refused.error().get_if<RegistryError::NetworkError>()->status, 0);
  EXPECT_THAT(refused.error().message(), ::testing::StartsWith("Failed to connect to registry: "));
}

// A proxy that opens the tunnel to an HTTPS registry that then fails the handshake, closing or
// answering in plain text, leaves the registry unasked just as the same outage without a proxy
// does: the proxy's "200 Connection established" is not the registry's answer.
TEST(ApiRegistry, ARegistryThatFailsBehindAnOpenedTunnelIsUnasked) {
  using Tunnel = fakes::ConnectProxy::Tunnel;
  for (const auto tunnel : {Tunnel::Closes, Tunnel::Garbage}) {
    fakes::ConnectProxy proxy(tunnel);
    const fakes::ThroughProxy through(proxy.origin());
    const auto set = build({api("studio", "https://registry.invalid/v1")});
    const auto failed = set.registries()[0]->get_versions("acme/tool");
    ASSERT_FALSE(failed);
    EXPECT_EQ(proxy.requests(), std::vector<std::string>{"CONNECT registry.invalid:443 HTTP/1.1"});
    EXPECT_TRUE(failed.error().unreachable()) << failed.error().message();
    EXPECT_EQ(failed.error().unreachable_registry(), "studio");
    const auto* network = failed.error().get_if<RegistryError::NetworkError>();
    ASSERT_NE(network, nullptr) << failed.error().message();
    EXPECT_EQ(network->status, 0);
    EXPECT_THAT(failed.error().message(),
                ::testing::StartsWith("Failed to connect to registry: request to "
                                      "https://registry.invalid/v1/packages/acme/tool failed: "));
  }
}

TEST(ApiRegistry, ChoosesTheHostBuildAndKeepsYankedEntries) {
  FakeRegistry registry;
  registry.builds(
      "acme/tool", "1.0.0",
      {FakeRegistry::entry("acme/tool", "1.0.0"), build_for("1.0.0", kHost, "\"yanked\":true")});
  registry.builds("acme/tool", "2.0.0",
                  {build_for("2.0.0", "plan9-mips"), build_for("2.0.0", "UNIVERSAL")});
  registry.builds("acme/tool", "3.0.0", {build_for("3.0.0", "plan9-mips")});
  registry.versions("acme/tool", {build_for("1.0.0", kHost, "\"yanked\":true"),
                                  FakeRegistry::entry("acme/tool", "0.9.0")});
  const RegistrySet set = build({api("main", registry.base_url())});
  const PackageRegistry& main = *set.registries()[0];

  const auto exact = main.get_version("acme/tool", "1.0.0");
  ASSERT_TRUE(exact) << exact.error().message();
  EXPECT_EQ(build_platform_string(*exact->platform), kHost) << "over a universal one listed first";
  EXPECT_TRUE(exact->yanked);
  EXPECT_EQ(main.get_version("acme/tool", "2.0.0")->platform->custom, "UNIVERSAL");
  const auto none = main.get_version("acme/tool", "3.0.0");
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().message(), "Version '3.0.0' of package 'acme/tool' has no build "
                                    "compatible with host platform '" +
                                        kHost + "'");
  const auto versions = main.get_versions("acme/tool");
  ASSERT_TRUE(versions);
  ASSERT_EQ(versions->size(), 2u);
  EXPECT_TRUE((*versions)[0].yanked) << "yanked entries are returned";
}

TEST(RegistrySet, WalksInOrderAndStopsAtTheFirstRealFailure) {
  FakeRegistry first("/first");
  FakeRegistry second("/second");
  first.versions("acme/empty", {});
  second.versions("acme/empty", {FakeRegistry::entry("acme/empty", "1.0.0")});
  second.versions("acme/only-second", {FakeRegistry::entry("acme/only-second", "1.0.0")});
  second.builds("acme/only-second", "1.0.0", {FakeRegistry::entry("acme/only-second", "1.0.0")});
  first.builds("acme/pick", "1.0.0", {build_for("1.0.0", "plan9-mips")});
  second.builds("acme/pick", "1.0.0", {FakeRegistry::entry("acme/pick", "1.0.0")});
  first.answer("/packages/acme/down", 500, "", "text/plain");
  second.versions("acme/down", {FakeRegistry::entry("acme/down", "1.0.0")});
  const RegistrySet set = build({api("first", first.base_url()), api("second", second.base_url()),
                                 api("second", second.base_url())});

  EXPECT_EQ(registry_set_get_versions(set, "acme/empty")->at(0).vers, "1.0.0")
      << "an empty list does not stop the walk";
  EXPECT_EQ(registry_set_get_versions(set, "acme/only-second")->size(), 1u) << "404 falls through";
  EXPECT_TRUE(registry_set_get_version(set, "acme/only-second", "1.0.0", std::nullopt));
  EXPECT_TRUE(registry_set_get_version(set, "acme/pick", "1.0.0", std::nullopt)
                  .error()
                  .is<RegistryError::NoCompatibleBuild>())
      << "a missing host build is not hidden by a later registry";
  EXPECT_TRUE(
      registry_set_get_versions(set, "acme/down").error().is<RegistryError::NetworkError>());
  EXPECT_EQ(registry_set_get_versions(set, "acme/nowhere").error().message(),
            "Package 'acme/nowhere' not found in registry");
  EXPECT_EQ(registry_set_get_version(set, "acme/nowhere", "1", std::nullopt).error().message(),
            "Version '1' of package 'acme/nowhere' not found in registry");

  first.clear_requests();
  EXPECT_TRUE(registry_set_get_version(set, "acme/pick", "1.0.0", std::string("second")));
  EXPECT_TRUE(first.requests().empty()) << "a pinned name asks only its registries";
  second.clear_requests();
  EXPECT_FALSE(registry_set_get_version(set, "acme/nowhere", "1", std::string("second")));
  EXPECT_EQ(second.requests().size(), 2u) << "a name configured twice asks both";
  EXPECT_TRUE(first.requests().empty());

  const auto unknown = registry_set_get_version(set, "acme/pick", "1.0.0", std::string("Second"));
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error().message(),
            "Dependency pins registry 'Second', which is not configured. Add it to "
            "~/.zel/config.toml as a [[registries]] entry named 'Second', or drop the `registry` "
            "key to resolve across all configured registries.");

  const RegistrySet none = build({});
  EXPECT_TRUE(registry_set_get_versions(none, "a/b").error().is<RegistryError::PackageNotFound>());
  EXPECT_TRUE(registry_set_get_version(none, "a/b", "1", std::nullopt)
                  .error()
                  .is<RegistryError::VersionNotFound>());
  EXPECT_TRUE(registry_set_get_version(none, "a/b", "1", std::string("x"))
                  .error()
                  .is<RegistryError::UnknownRegistry>());
}

TEST(RegistrySet, SendsTheTokenOnlyToTheCloudServicesOwnRegistry) {
  FakeRegistry cloud("/v1/registry");
  FakeRegistry studio("/registry");
  const CloudOrigin origin(cloud.origin());
  const RegistrySet set = build(
      {api("brackenfold", base::endpoints::cloud_registry_url()), api("studio", studio.base_url())},
      "tok\ten\x80");
  ASSERT_EQ(set.size(), 2u);
  for (const auto& registry : set.registries())
    (void)registry->get_versions("acme/tool");
  ASSERT_EQ(cloud.requests().size(), 1u);
  EXPECT_EQ(cloud.requests()[0].header("Authorization"), "Bearer tok\ten\x80");
  ASSERT_EQ(studio.requests().size(), 1u);
  EXPECT_FALSE(studio.requests()[0].has_header("Authorization"))
      << "a project's registry never sees the user's token";

  const RegistrySet empty_token = build({api("brackenfold", cloud.base_url())}, "");
  (void)empty_token.registries()[0]->get_versions("acme/tool");
  EXPECT_TRUE(cloud.requests().back().has_header("Authorization"))
      << "an empty token still sends the header";
}

TEST(RegistrySet, RefusesATokenThatCannotBeAHeaderValue) {
  FakeRegistry cloud;
  const CloudOrigin origin(cloud.origin());
  for (const char* token : {"abc\ndef", "abc\x01", "abc\x7f"}) {
    const std::vector<RegistrySourceConfig> sources = {api("brackenfold", cloud.base_url())};
    const auto set = build_registry_client(sources, "/tmp", std::string(token));
    ASSERT_FALSE(set);
    EXPECT_EQ(set.error().message(),
              "Failed to parse registry data: Registry 'brackenfold' could not be constructed: "
              "Failed to parse registry data: invalid auth token for registry: failed to parse "
              "header value");
  }
  EXPECT_TRUE(cloud.requests().empty());
}

TEST(RegistrySet, BuildsOneRegistryPerSourceInOrder) {
  const std::vector<RegistrySourceConfig> sources = {
      api("a", "https://r.example/v1/registry///"),
      api("slashes", "///"),
      {"idx", "https://git.example/index.git/", RegistryType::Git},
  };
  const auto set = build_registry_client(sources, "/cache/registry", std::nullopt);
  ASSERT_TRUE(set) << set.error().message();
  ASSERT_EQ(set->size(), 3u);
  EXPECT_EQ(dynamic_cast<const ApiRegistry&>(*set->registries()[0]).base_url(),
            "https://r.example/v1/registry");
  EXPECT_EQ(dynamic_cast<const ApiRegistry&>(*set->registries()[1]).base_url(), "");
  const auto& git = dynamic_cast<const GitIndexRegistry&>(*set->registries()[2]);
  EXPECT_EQ(git.url(), "https://git.example/index.git/");
  EXPECT_EQ(git.path(), std::filesystem::path("/cache/registry/idx"));
  EXPECT_EQ(set->registries()[2]->name(), "idx");
  EXPECT_FALSE(std::filesystem::exists("/cache/registry")) << "nothing is created";
}

TEST(ApiRegistry, RefusesAnAnswerLargerThanTheCap) {
  FakeRegistry registry;
  std::string huge = R"({"versions":[],"pad":")";
  huge.append(kMaxRegistryAnswerBytes, 'x');
  huge += "\"}";
  // With its length declared up front, and as a compressed stream without a length whose
  // decoded size passes the cap: the same refusal, counted on what the answer decodes to. The
  // stream is small on the wire, so the test does not depend on how fast a busy machine moves
  // 64 MiB. A charset keeps the test server from compressing the answers again on its own.
  struct Case {
    const char* name;
    bool chunked;
    std::string body;
    std::multimap<std::string, std::string> headers;
  };
  const Case cases[] = {
      {"declared length", false, huge, {}},
      {"compressed stream", true, gzipped(huge), {{"Content-Encoding", "gzip"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    registry.answer("/packages/acme/huge", {200,
                                            c.body,
                                            "application/json; charset=utf-8",
                                            c.headers,
                                            {},
                                            c.chunked,
                                            {},
                                            std::nullopt,
                                            1 << 20});
    const RegistrySet set = build({api("main", registry.base_url())});
    const auto refused = set.registries()[0]->get_versions("acme/huge");
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().is<RegistryError::ParseError>());
    EXPECT_EQ(refused.error().message(), "Failed to parse registry data: the response from " +
                                             registry.base_url() +
                                             "/packages/acme/huge is larger than the limit of "
                                             "67108864 bytes");
  }
}

} // namespace api_registry_integration_test
