// 1,000 typed reads, one after another, of a 10 KB record from a service on loopback through
// the cloud client (stored credentials read, bearer token, the retrying sender, the whole body
// decoded into its record), beside one curl process fetching the same URL 1,000 times over
// one kept-alive connection and throwing the bodies away. The two sides run in turn,
// alternating which goes first; prints the median time of each and the median of the paired
// ratios (ours / curl; below 1 is faster).
//   cloud_bench
#include "desktop/api/api_client.hpp"
#include "desktop/api/credentials_store.hpp"
#include "desktop/api/json_response.hpp"
#include "desktop/records/user.hpp"
#include "paired_runs.hpp"

#include <httplib.h>

#include <cstdlib>
#include <filesystem>
#include <fmt/format.h>
#include <string>
#include <thread>

namespace {

constexpr int kReads = 1000;
constexpr int kPairs = 7;
constexpr std::string_view kPath = "/v1/user/library";

// A library of about 10 KB: forty items with every key set.
std::string library_body() {
  std::string body = R"({"licenses":[)";
  for (int i = 0; i < 40; ++i) {
    if (i > 0)
      body += ',';
    body += fmt::format(
        R"({{"path":"creator{0:02}/package-{0:02}","packageTitle":"Package number {0} with a )"
        R"(longer title","creatorName":"Studio {0}","licenseType":"perpetual",)"
        R"("purchasedAt":"2024-05-01T12:00:00Z","isCreatorOwned":false,)"
        R"("thumbnailUrl":"https://cdn.example/thumbnails/creator{0:02}/package-{0:02}.png"}})",
        i);
  }
  return body + "]}";
}

} // namespace

int main() {
  const std::string body = library_body();
  httplib::Server server;
  // One kept-alive connection for a whole run, and no small-segment stall on the server's side:
  // the time measured is the clients'.
  server.set_keep_alive_max_count(100 * kReads);
  server.set_tcp_nodelay(true);
  server.Get(std::string(kPath), [&](const httplib::Request&, httplib::Response& response) {
    // Served with its length from a provider, which this server never compresses: the cloud
    // client asks for compressed bodies and curl does not, and a compressing server would
    // spend most of each round trip encoding.
    response.set_content_provider(
        body.size(), "application/json",
        [&](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
          sink.write(body.data() + offset, length);
          return true;
        });
  });
  const int port = server.bind_to_any_port("127.0.0.1");
  std::thread serving([&] { server.listen_after_bind(); });
  while (!server.is_running())
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const std::string origin = fmt::format("http://127.0.0.1:{}", port);
  const std::string url = origin + std::string(kPath);

  const auto home = std::filesystem::temp_directory_path() / "bf-cloud-bench";
  std::filesystem::remove_all(home);
  std::filesystem::create_directories(home);
  ::setenv("HOME", home.c_str(), 1);
  const desktop::Credentials credentials{"bench-token", "refresh", 0, "Bearer",
                                         desktop::CredentialsUser{"u", "e", {}, {}}};
  if (!desktop::api::save_credentials(credentials)) {
    fmt::print(stderr, "cannot store credentials under {}\n", home.native());
    return 1;
  }

  desktop::api::ApiClient client(origin, desktop::api::system_sleeper());
  std::size_t items = 0;
  const auto ours = [&] {
    for (int i = 0; i < kReads; ++i) {
      auto library = desktop::api::api_get<desktop::UserLibraryResponse>(client, kPath);
      if (!library) {
        fmt::print(stderr, "read failed: {}\n", library.error().message);
        std::exit(1);
      }
      items += library->licenses.size();
    }
  };
  std::string command = "curl -s -H 'authorization: Bearer bench-token'";
  for (int i = 0; i < kReads; ++i)
    command += " " + url;
  command += " > /dev/null";
  const auto theirs = [&] { bench::run(command); };

  ours(); // warm both sides: connections, caches
  theirs();
  const bench::Paired result = bench::paired({[] {}, ours}, {[] {}, theirs}, kPairs);
  fmt::print("{} typed reads of a {}-byte record ({} items each)\n", kReads, body.size(),
             items / ((kPairs + 1) * kReads));
  fmt::print("  cloud client: median {:.1f} ms ({:.1f} us a read)\n", result.ours * 1e3,
             result.ours * 1e6 / kReads);
  fmt::print("  curl:         median {:.1f} ms ({:.1f} us a fetch)\n", result.theirs * 1e3,
             result.theirs * 1e6 / kReads);
  fmt::print("  ratio ours/curl: median {:.2f}\n", result.ratio);

  server.stop();
  serving.join();
  std::filesystem::remove_all(home);
  return 0;
}
