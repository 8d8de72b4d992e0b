// Houdini builds on this machine, four figures:
//  1. An installer download of 2 GiB on loopback, streamed to disk and hashed (MD5) as it
//     arrives, in a process of its own (houdini_download_child), beside `curl -s -o` of the
//     same file followed by `md5sum` of it, on two cores idle and busy (two_cores.hpp); then,
//     idle, beside the slower of the two alone; paired runs, alternating which goes first,
//     medians, the page cache written back before each run; and the download's peak resident
//     memory.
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
#include "desktop/prepare/prepare_project.hpp"

#include "package_host.hpp"
#include "two_cores.hpp"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <string>
#include <string_view>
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
  const fs::path data = argc > 1 ? fs::path(argv[1]) : fs::path("/tmp/bf-houdini-bench");
  fs::create_directories(data / "www");
  const fs::path file = data / "www" / "houdini.tar.gz";
  if (!fs::exists(file) || fs::file_size(file) != kDownloadBytes)
    run(fmt::format("head -c {} /dev/urandom > {}", kDownloadBytes, quoted(file)));

  // 1. The download beside its peer, `curl -o` of the same file followed by `md5sum` of what
  // it wrote, on the bench's two cores, idle and under a busy loop per core: wall and CPU of
  // every process each side starts and waits for. The file server starts before the bench pins
  // itself, so that its CPU lands on other cores and in neither side's figure. Every run starts
  // with no dirty pages: the previous run's writeback would otherwise land on whichever run
  // comes next. Then, on the idle cores, the download beside the slower of `curl -o` and
  // `md5sum` each run alone: its goal when it hashes on a thread of its own.
  {
    bench::FileServer server(data / "www");
    const std::string url = server.origin() + "/houdini.tar.gz";
    const fs::path ours_out = data / "ours.bin";
    const fs::path theirs_out = data / "theirs.bin";
    const fs::path peak_out = data / "peak.txt";
    const auto clear = [&] {
      fs::remove(ours_out);
      fs::remove(theirs_out);
      run("sync");
    };
    const auto download = [&] {
      run(quoted(BF_DOWNLOAD_CHILD) + " " + url + " " + quoted(ours_out) + " > " +
          quoted(peak_out));
    };
    const auto curl = [&] { run("curl -s -o " + quoted(theirs_out) + " " + url); };
    const auto md5sum = [&] { run("md5sum " + quoted(theirs_out) + " > /dev/null"); };
    const bench::Side ours{clear, download};
    const bench::Side peer{clear, [&] {
                             curl();
                             md5sum();
                           }};
    // Both meet a warm page cache for the served file.
    ours.prepare();
    ours.work();
    peer.prepare();
    peer.work();
    const bench::SavedAffinity affinity;
    fmt::print("download of {} GiB with MD5 on the way beside curl -o then md5sum of its file; "
               "medians of {} pairs\n",
               kDownloadBytes >> 30, kDownloadPairs);
    bench::print_idle_and_busy("hashed download", bench::idle_and_busy(ours, peer, kDownloadPairs));

    // Still pinned, the busy loops gone.
    std::vector<double> ours_times, curl_times, md5_times, ratios;
    for (int pair = 0; pair < kDownloadPairs; ++pair) {
      const auto timed = [](const std::function<void()>& prepare,
                            const std::function<void()>& work) {
        prepare();
        return bench::seconds(work);
      };
      const auto sync = [] { run("sync"); };
      double t_ours = 0, t_curl = 0, t_md5 = 0;
      if (pair % 2 == 0) {
        t_ours = timed(clear, download);
        t_curl = timed(clear, curl);
        t_md5 = timed(sync, md5sum);
      } else {
        t_curl = timed(clear, curl);
        t_md5 = timed(sync, md5sum);
        t_ours = timed(clear, download);
      }
      ours_times.push_back(t_ours);
      curl_times.push_back(t_curl);
      md5_times.push_back(t_md5);
      ratios.push_back(t_ours / std::max(t_curl, t_md5));
    }
    long peak = 0, before = 0;
    std::ifstream(peak_out) >> peak >> before;
    fmt::print("hashed download idle: ours {:.3f} s  curl -o {:.3f} s  md5sum {:.3f} s  wall "
               "{:.2f}x the slower (goal <= 1.10)  {}\n",
               bench::median(ours_times), bench::median(curl_times), bench::median(md5_times),
               bench::median(ratios), bench::load_note());
    fmt::print("peak resident memory of the downloading process: {:.1f} MB, {:.1f} MB of it "
               "before the download began (goal under 64 MB)  {}\n",
               peak / 1024.0, before / 1024.0, bench::load_note());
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
    fmt::print("MD5 of {} GiB: ours {:.3f} s  md5sum {:.3f} s  ratio {:.2f}  (goal <= 1.05)  {}\n",
               kDownloadBytes >> 30, times.ours, times.theirs, times.ratio, bench::load_note());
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
             "(goal under 20 ms)  {}\n",
             found, kBinFiles, discovery, kRepeats, bench::load_note());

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
             "100 ms){}  {}\n",
             prepare, kRepeats, prepared ? "" : " FAILED", bench::load_note());

  if (std::getenv("BF_BENCH_KEEP") == nullptr)
    fs::remove_all(data);
  return prepared ? 0 : 1;
}
