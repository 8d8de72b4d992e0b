// Houdini builds on this machine, four figures:
//  1. An installer download of 2 GiB on loopback, streamed to disk and hashed (MD5) as it
//     arrives, in a process of its own (this program with --download), beside `curl -s -o` of
//     the same file; paired runs, alternating which goes first, medians; and the download's
//     peak resident memory; and beside `curl | tee | md5sum`, the same work done by system
//     tools, which is the floor for a download that must also be digested.
//  2. The MD5 of that file (the cached-installer check) beside `md5sum`.
//  3. Discovery over 20 installs with 3,000 files each in `bin`, under the host's install root.
//  4. A preparation of a project whose Houdini build is in place.
// The download host is python3's HTTP server in a process of its own, so both sides meet the
// same server and none of its memory counts.
//   houdini_bench [DATA_DIR]   (default /tmp/bf-houdini-bench; removed afterwards unless
//                               BF_BENCH_KEEP is set)
#include "desktop/api/api_client.hpp"
#include "desktop/db/migration.hpp"
#include "desktop/db/projects.hpp"
#include "desktop/houdini/discovery.hpp"
#include "desktop/houdini/md5_file.hpp"
#include "desktop/houdini/stream_download.hpp"
#include "desktop/prepare/prepare_project.hpp"

#include "package_host.hpp"
#include "paired_runs.hpp"

#include <cstdlib>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <vector>

namespace fs = std::filesystem;
using bench::quoted;
using bench::run;

namespace {

constexpr std::uint64_t kDownloadBytes = 2ull << 30;
constexpr int kDownloadPairs = 5;
constexpr int kInstalls = 20;
constexpr int kBinFiles = 3000;
constexpr int kRepeats = 31;

long peak_kib() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Child mode: the download as an installer download makes it; prints its peak memory in KiB.
int download(const std::string& url, const fs::path& target) {
  std::atomic<bool> cancel{false};
  const desktop::houdini::StreamTexts texts{
      "request failed: ", "status ", "create: ", "stream: ", "write: ", "flush: ", "cancelled"};
  desktop::houdini::StreamOptions options;
  options.md5 = true;
  auto done = desktop::houdini::stream_to_file(url, target, cancel, texts, options);
  if (!done) {
    fmt::print(stderr, "{}\n", done.error().message);
    return 1;
  }
  fmt::print("{}\n", peak_kib());
  return 0;
}

void make_installs(const fs::path& root) {
  for (int i = 0; i < kInstalls; ++i) {
    const fs::path install = root / fmt::format("hfs20.5.{}", 300 + i);
    fs::create_directories(install / "bin");
    fs::create_directories(install / "toolkit/include/SYS");
    for (int f = 0; f < kBinFiles; ++f)
      std::ofstream(install / "bin" / (f == 0 ? std::string("houdini") : fmt::format("tool{}", f)));
    std::ofstream(install / "toolkit/include/SYS/SYS_Version.h")
        << fmt::format("#define SYS_VERSION_FULL \"20.5.{}\"\n", 300 + i);
  }
}

double median_ms(const std::function<void()>& work) {
  std::vector<double> times;
  for (int i = 0; i < kRepeats; ++i)
    times.push_back(bench::seconds(work) * 1000.0);
  return bench::median(times);
}

} // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string_view(argv[1]) == "--download")
    return download(argv[2], argv[3]);

  const fs::path self = fs::absolute(argv[0]);
  const fs::path data = argc > 1 ? fs::path(argv[1]) : fs::path("/tmp/bf-houdini-bench");
  fs::create_directories(data / "www");
  const fs::path file = data / "www" / "houdini.tar.gz";
  if (!fs::exists(file) || fs::file_size(file) != kDownloadBytes)
    run(fmt::format("head -c {} /dev/urandom > {}", kDownloadBytes, quoted(file)));

  // 1. The download beside curl.
  {
    bench::FileServer server(data / "www");
    const std::string url = server.origin() + "/houdini.tar.gz";
    const fs::path ours_out = data / "ours.bin";
    const fs::path theirs_out = data / "theirs.bin";
    const fs::path peak_out = data / "peak.txt";
    const auto ours = [&] {
      run(quoted(self) + " --download " + url + " " + quoted(ours_out) + " > " + quoted(peak_out));
    };
    const auto theirs = [&] { run("curl -s -o " + quoted(theirs_out) + " " + url); };
    const auto clear = [&] {
      fs::remove(ours_out);
      fs::remove(theirs_out);
    };
    ours(); // both meet a warm page cache for the served file
    theirs();
    // The same work done by system tools: the transfer to disk with the digest taken on the way.
    const auto tools = [&] {
      run("curl -s " + url + " | tee " + quoted(theirs_out) + " | md5sum > /dev/null");
    };
    const auto times = bench::paired({clear, ours}, {clear, theirs}, kDownloadPairs);
    const auto beside_tools = bench::paired({clear, ours}, {clear, tools}, kDownloadPairs);
    long peak = 0;
    std::ifstream(peak_out) >> peak;
    fmt::print("download of {} GiB with MD5 on the way; medians of {} paired runs\n",
               kDownloadBytes >> 30, kDownloadPairs);
    fmt::print("ours {:.3f} s  curl -o {:.3f} s  ratio {:.2f}  (goal <= 1.20)\n", times.ours,
               times.theirs, times.ratio);
    fmt::print("ours {:.3f} s  curl | tee | md5sum {:.3f} s  ratio {:.2f}  (the floor with a "
               "digest)\n",
               beside_tools.ours, beside_tools.theirs, beside_tools.ratio);
    fmt::print("peak resident memory of the downloading process: {:.1f} MB (goal under 64 MB)\n",
               peak / 1024.0);
    clear();
  }

  // 2. The MD5 of the file beside md5sum.
  {
    std::string digest;
    const auto ours = [&] { digest = desktop::houdini::md5_file(file).value_or("failed"); };
    const auto theirs = [&] { run("md5sum " + quoted(file) + " > /dev/null"); };
    const auto nothing = [] {};
    ours();
    const auto times = bench::paired({nothing, ours}, {nothing, theirs}, kDownloadPairs);
    fmt::print("MD5 of {} GiB: ours {:.3f} s  md5sum {:.3f} s  ratio {:.2f}  (goal <= 1.05)\n",
               kDownloadBytes >> 30, times.ours, times.theirs, times.ratio);
  }

  // 3 and 4 run in a home of their own, whose app folder holds the installs (the folder of the
  // builds this application installs, which discovery always looks at).
  const fs::path home = data / "home";
  fs::remove_all(home);
  ::setenv("HOME", home.c_str(), 1);
  const fs::path root = home / ".brackenfold" / "houdini";
  make_installs(root);
  desktop::houdini::DiscoverySources sources;
  sources.default_root = root;
  std::size_t found = 0;
  const double discovery =
      median_ms([&] { found = desktop::houdini::discover_in(sources).size(); });
  fmt::print("discovery of {} installs with {} files each in bin: {:.2f} ms, median of {} "
             "(goal under 20 ms)\n",
             found, kBinFiles, discovery, kRepeats);

  if (!desktop::db::init_db()) {
    fmt::print(stderr, "cannot create the database\n");
    return 1;
  }
  {
    desktop::Project project;
    project.id = "bench";
    project.name = "Bench";
    project.houdini_version = "20.5";
    project.include_default_package = false;
    auto db = desktop::db::open_db();
    if (!db || !desktop::db::insert_project(*db, project, std::nullopt)) {
      fmt::print(stderr, "cannot store the project\n");
      return 1;
    }
  }
  desktop::api::ApiClient api;
  desktop::houdini::SideFxDownloadManager downloads;
  bool prepared = true;
  const double prepare = median_ms([&] {
    prepared &= desktop::prepare::prepare_project(api, downloads, "bench", {}).has_value();
  });
  fmt::print("prepare of a project whose build is in place: {:.2f} ms, median of {} (goal under "
             "100 ms){}\n",
             prepare, kRepeats, prepared ? "" : " FAILED");

  if (std::getenv("BF_BENCH_KEEP") == nullptr)
    fs::remove_all(data);
  return prepared ? 0 : 1;
}
