// Package installs from a loopback registry, two figures:
//  1. A cold install of 50 packages (2 MB of 200 incompressible files each, tar.gz): 50
//     install tasks at once into an empty store, cache and fetch folder (registry lookup,
//     download with the fetcher's limit of 8, checksum, extraction, tree hash, store copy),
//     beside store_install_curl.sh, which only downloads and extracts the same archives with
//     curl and bsdtar -xf eight at a time. Paired runs, alternating which goes first; medians.
//  2. The peak resident memory of a process (this program with --peak) that fetches 8
//     archives of 200 MB at once, extraction included.
// The registry and download host is python3's HTTP server in a process of its own, serving
// files from the data folder, so both sides meet the same server and none of its memory counts.
//   store_install_bench [DATA_DIR]   (default /tmp/bf-store-bench; built when missing, removed
//                                     afterwards unless BF_BENCH_KEEP is set)
#include "base/crypto/sha256.hpp"
#include "zel/core/fetch/archive_fetcher.hpp"
#include "zel/core/project/install_task.hpp"
#include "zel/core/registry/registry_set.hpp"

#include "package_host.hpp"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fmt/format.h>
#include <fmt/ranges.h>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using bench::FileServer;
using bench::make_archive;
using bench::package_name;
using bench::quoted;
using bench::run;
using bench::sha256_of;

namespace {

constexpr int kLargeArchives = 8;
constexpr std::size_t kLargeFiles = 100;
constexpr std::size_t kLargeFileBytes = 2'000'000; // 100 files: 200 MB an archive

void make_data(const fs::path& data) {
  const fs::path dl = bench::make_package_set(data);
  std::mt19937_64 random(43);
  make_archive(dl, "large", kLargeFiles, kLargeFileBytes, random);
  for (int i = 0; i < kLargeArchives; ++i)
    fs::create_symlink("large.tar.gz", dl / fmt::format("large{}.tar.gz", i));
  fs::remove_all(dl / "src");
}

zel::core::StorageManager fresh_store(const fs::path& home) {
  fs::remove_all(home);
  zel::core::StorageManager store;
  store.folders = {home, home / "cache", home / "packages", home / "registry"};
  return store;
}

// Every package through the install task, all at once, as a project sync runs them.
void install_all(const fs::path& home, const std::string& origin) {
  auto store = std::make_shared<const zel::core::StorageManager>(fresh_store(home));
  auto fetcher = zel::core::new_archive_fetcher(home / "cache", home / "fetch", 8);
  const std::vector<zel::config::RegistrySourceConfig> sources{
      {"bench", origin + "/registry", zel::config::RegistryType::Api}};
  auto set = zel::core::build_registry_client(sources, home / "registry", std::nullopt);
  if (!fetcher || !set) {
    fmt::print(stderr, "cannot set up the install\n");
    std::exit(1);
  }
  auto registries = std::make_shared<const zel::core::RegistrySet>(std::move(*set));
  auto installed = std::make_shared<const std::vector<zel::core::InstalledPackage>>();
  std::vector<std::thread> tasks;
  std::atomic<int> failures{0};
  for (int i = 0; i < bench::kPackages; ++i) {
    tasks.emplace_back([&, i] {
      zel::core::InstallTaskInput input{"bench/" + package_name(i),
                                        {zel::package::RegistryDependency{"1.0.0"}},
                                        *fetcher,
                                        store,
                                        installed,
                                        registries,
                                        home};
      if (auto outcome = zel::core::install_dependency_task(input); !outcome) {
        fmt::print(stderr, "install failed: {}\n", fmt::join(outcome.error().causes(), ": "));
        ++failures;
      }
    });
  }
  for (auto& task : tasks)
    task.join();
  if (failures > 0)
    std::exit(1);
}

long peak_kib() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Child mode: 8 large archives fetched at once; prints the peak before and after.
int fetch_large(const fs::path& home, const std::string& origin, const std::string& checksum) {
  fs::remove_all(home);
  auto fetcher = zel::core::new_archive_fetcher(home / "cache", home / "fetch", 8);
  if (!fetcher)
    return 1;
  const long before = peak_kib();
  std::vector<std::thread> fetches;
  std::atomic<int> failures{0};
  for (int i = 0; i < kLargeArchives; ++i) {
    fetches.emplace_back([&, i] {
      const zel::core::PackageSource source{fmt::format("{}/dl/large{}.tar.gz", origin, i), "1.0.0",
                                            checksum};
      if (auto fetched =
              zel::core::fetch_package_archive(*fetcher, fmt::format("bench/large{}", i), source);
          !fetched) {
        fmt::print(stderr, "fetch failed: {}\n", fetched.error().message());
        ++failures;
      }
    });
  }
  for (auto& fetch : fetches)
    fetch.join();
  fmt::print("{} {}\n", before, peak_kib());
  fs::remove_all(home);
  return failures > 0 ? 1 : 0;
}

} // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::string_view(argv[1]) == "--peak")
    return fetch_large(argv[2], argv[3], argv[4]);

  const fs::path self = fs::absolute(argv[0]);
  const fs::path data = argc > 1 ? fs::path(argv[1]) : fs::path("/tmp/bf-store-bench");
  if (!fs::exists(data / "www" / "dl" / "large.tar.gz"))
    make_data(data);
  FileServer server(data / "www");
  bench::write_registry_answers(data, server.origin(), bench::kPackages);
  const fs::path list = bench::write_url_list(data, server.origin(), bench::kPackages);
  const fs::path script = fs::path(BF_BENCH_SOURCE_DIR) / "store_install_curl.sh";
  const fs::path ours_home = data / "ours";
  const fs::path theirs_out = data / "theirs";
  const auto ours = [&] { install_all(ours_home, server.origin()); };
  const auto theirs = [&] { run(quoted(script) + " " + quoted(list) + " " + quoted(theirs_out)); };
  const auto clear_ours = [&] { fs::remove_all(ours_home); };
  const auto clear_theirs = [&] { fs::remove_all(theirs_out); };
  // One round of each first, so that both meet a warm page cache for the archives.
  ours();
  theirs();
  const bench::Paired times =
      bench::paired({clear_ours, ours}, {clear_theirs, theirs}, bench::kPackagePairs);
  fmt::print("cold install of {} packages ({} files, {:.1f} MB each); medians of {} paired runs\n",
             bench::kPackages, bench::kFilesPerPackage,
             bench::kFilesPerPackage * bench::kFileBytes / 1e6, bench::kPackagePairs);
  fmt::print("ours {:.3f} s  curl + bsdtar -xf (8 at a time) {:.3f} s  ratio {:.2f}\n", times.ours,
             times.theirs, times.ratio);
  clear_ours();
  clear_theirs();

  const std::string checksum = sha256_of(data / "www" / "dl" / "large.tar.gz");
  const fs::path peak_out = data / "peak.txt";
  run(quoted(self) + " --peak " + quoted(data / "peak") + " " + server.origin() + " " + checksum +
      " > " + quoted(peak_out));
  long before = 0, after = 0;
  std::ifstream(peak_out) >> before >> after;
  fmt::print("peak resident memory fetching {} archives of {:.0f} MB at once: {:.1f} MB "
             "(process before the fetches: {:.1f} MB)\n",
             kLargeArchives, fs::file_size(data / "www" / "dl" / "large.tar.gz") / 1e6,
             after / 1024.0, before / 1024.0);
  if (std::getenv("BF_BENCH_KEEP") == nullptr)
    fs::remove_all(data);
  return 0;
}
