// A 200 MB release archive uploaded to a loopback object store through the presigned upload
// command (presign request to a loopback cloud service, then the archive streamed from disk in
// one PUT with its progress counted), beside `curl -T` putting the same file to the same store.
// The two sides run in turn, alternating which goes first; prints the median time of each, the
// median of the paired ratios (ours / curl; below 1 is faster), and the process's resident
// memory before and at its highest during our uploads.
//   storage_upload_bench
#include "desktop/api/api_client.hpp"
#include "desktop/api/credentials_store.hpp"
#include "desktop/creator/storage_upload.hpp"
#include "paired_runs.hpp"

#include <httplib.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <random>
#include <string>
#include <thread>

namespace {

constexpr std::uint64_t kArchiveBytes = 200ull * 1000 * 1000;
constexpr int kPairs = 5;

// The resident set of this process in KiB, from /proc.
long resident_kib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0)
      return std::strtol(line.c_str() + 6, nullptr, 10);
  return 0;
}

void write_archive(const std::filesystem::path& path) {
  std::ofstream out(path, std::ios::binary);
  std::mt19937_64 random(11);
  std::vector<std::uint64_t> block(1 << 16);
  for (std::uint64_t written = 0; written < kArchiveBytes;) {
    for (auto& word : block)
      word = random();
    const std::size_t n = static_cast<std::size_t>(
        std::min<std::uint64_t>(block.size() * sizeof(std::uint64_t), kArchiveBytes - written));
    out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(n));
    written += n;
  }
}

} // namespace

int main() {
  // The store: every body read as it arrives and thrown away, its bytes counted.
  std::atomic<std::uint64_t> stored{0};
  httplib::Server store;
  store.set_tcp_nodelay(true);
  store.Put(".*", [&](const httplib::Request&, httplib::Response& response,
                      const httplib::ContentReader& content) {
    std::uint64_t bytes = 0;
    content([&](const char*, std::size_t size) {
      bytes += size;
      return true;
    });
    stored = bytes;
    response.status = 200;
  });
  const int store_port = store.bind_to_any_port("127.0.0.1");
  std::thread storing([&] { store.listen_after_bind(); });

  httplib::Server cloud;
  const std::string upload_url = fmt::format("http://127.0.0.1:{}/bucket/archive.zip", store_port);
  cloud.Post("/v1/storage/st-1/upload", [&](const httplib::Request&, httplib::Response& response) {
    response.set_content(
        fmt::format(R"({{"uploadUrl":"{}","publicUrl":"https://cdn.example/archive.zip",)"
                    R"("bucket":"bucket","key":"archive.zip","contentType":"application/zip",)"
                    R"("expiresInSeconds":900,"requiredHeaders":{{"x-amz-acl":"private"}}}})",
                    upload_url),
        "application/json");
  });
  const int cloud_port = cloud.bind_to_any_port("127.0.0.1");
  std::thread serving([&] { cloud.listen_after_bind(); });
  while (!store.is_running() || !cloud.is_running())
    std::this_thread::sleep_for(std::chrono::milliseconds(1));

  const auto home = std::filesystem::temp_directory_path() / "bf-storage-upload-bench";
  std::filesystem::remove_all(home);
  std::filesystem::create_directories(home);
  ::setenv("HOME", home.c_str(), 1);
  const desktop::Credentials credentials{"bench-token", "refresh", 0, "Bearer",
                                         desktop::CredentialsUser{"u", "e", {}, {}}};
  if (!desktop::api::save_credentials(credentials)) {
    fmt::print(stderr, "cannot store credentials under {}\n", home.native());
    return 1;
  }
  const auto archive = home / "archive.zip";
  write_archive(archive);

  desktop::api::ApiClient client(fmt::format("http://127.0.0.1:{}", cloud_port),
                                 desktop::api::system_sleeper());
  std::uint64_t events = 0;
  const desktop::creator::UploadProgress progress = [&](std::uint64_t, std::uint64_t) { ++events; };
  const auto check_stored = [&] {
    if (stored.exchange(0) != kArchiveBytes) {
      fmt::print(stderr, "the store did not receive the whole archive\n");
      std::exit(1);
    }
  };
  const auto ours = [&] {
    auto result = desktop::creator::upload_to_storage(client, progress, "st-1", archive.string(),
                                                      "archive.zip");
    if (!result) {
      fmt::print(stderr, "upload failed: {}\n", result.error().message);
      std::exit(1);
    }
    check_stored();
  };
  const std::string command =
      fmt::format("curl -s -f -T {} -H 'x-amz-acl: private' -o /dev/null '{}'",
                  bench::quoted(archive), upload_url);
  const auto theirs = [&] {
    bench::run(command);
    check_stored();
  };

  ours(); // warm both sides: connections, the file in the page cache
  theirs();
  const long before = resident_kib();
  std::atomic<bool> sampling{true};
  std::atomic<long> peak{before};
  std::thread sampler([&] {
    while (sampling) {
      peak = std::max(peak.load(), resident_kib());
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  events = 0;
  const bench::Paired result = bench::paired({[] {}, ours}, {[] {}, theirs}, kPairs);
  sampling = false;
  sampler.join();

  fmt::print("uploading a {} MB archive to a loopback store\n", kArchiveBytes / 1000 / 1000);
  fmt::print("  upload_to_storage: median {:.0f} ms ({:.0f} MB/s), {} progress events a run\n",
             result.ours * 1e3, kArchiveBytes / 1e6 / result.ours, events / kPairs);
  fmt::print("  curl -T:           median {:.0f} ms ({:.0f} MB/s)\n", result.theirs * 1e3,
             kArchiveBytes / 1e6 / result.theirs);
  fmt::print("  ratio ours/curl: median {:.2f} (goal <= 1.05)\n", result.ratio);
  fmt::print("  resident memory: {:.1f} MB before, {:.1f} MB at most while uploading (goal < 64)\n",
             before / 1024.0, peak.load() / 1024.0);

  store.stop();
  cloud.stop();
  storing.join();
  serving.join();
  std::filesystem::remove_all(home);
  return 0;
}
