// The project dependency sync over a loopback registry, two figures:
//  1. A cold sync of a project naming 50 registry packages (2 MB of 200 incompressible files
//     each, tar.gz) into an empty store, cache and fetch folder, beside store_install_curl.sh,
//     which only downloads and extracts the same archives with curl and bsdtar -xf eight at a
//     time. Paired runs, alternating which goes first; medians.
//  2. A warm sync of the same project, every package already installed: the median of 20 runs
//     (store listing, 50 install tasks that find their package, 50 Houdini package files).
// The registry and download host is python3's HTTP server in a process of its own.
//   project_sync_bench [DATA_DIR]   (default /tmp/bf-sync-bench; built when missing, removed
//                                    afterwards unless BF_BENCH_KEEP is set)
#include "package_host.hpp"
#include "project_sync_run.hpp"

namespace fs = std::filesystem;
using bench::quoted;
using bench::run;

namespace {

constexpr int kWarmRuns = 20;

void make_data(const fs::path& data) {
  fs::remove_all(bench::make_package_set(data) / "src");
}

} // namespace

int main(int argc, char** argv) {
  const fs::path data = argc > 1 ? fs::path(argv[1]) : fs::path("/tmp/bf-sync-bench");
  if (!fs::exists(data / "www" / "dl" / (bench::package_name(bench::kPackages - 1) + ".tar.gz")))
    make_data(data);
  bench::FileServer server(data / "www");
  bench::write_registry_answers(data, server.origin(), bench::kPackages);
  bench::write_sync_project(data / "project", server.origin());
  const fs::path list = bench::write_url_list(data, server.origin(), bench::kPackages);
  const fs::path script = fs::path(BF_BENCH_SOURCE_DIR) / "store_install_curl.sh";
  const fs::path theirs_out = data / "theirs";
  const auto ours = [&] { bench::sync_project(data / "project", data / "zel"); };
  const auto theirs = [&] { run(quoted(script) + " " + quoted(list) + " " + quoted(theirs_out)); };
  const auto clear_ours = [&] {
    fs::remove_all(data / "zel");
    fs::remove_all(data / "project" / ".zel");
  };
  const auto clear_theirs = [&] { fs::remove_all(theirs_out); };
  // One round of each first, so that both meet a warm page cache for the archives.
  clear_ours();
  ours();
  theirs();
  const bench::Paired cold =
      bench::paired({clear_ours, ours}, {clear_theirs, theirs}, bench::kPackagePairs);
  fmt::print("cold sync of {} registry packages ({} files, {:.1f} MB each); medians of {} paired "
             "runs\n",
             bench::kPackages, bench::kFilesPerPackage,
             bench::kFilesPerPackage * bench::kFileBytes / 1e6, bench::kPackagePairs);
  fmt::print("ours {:.3f} s  curl + bsdtar -xf (8 at a time) {:.3f} s  ratio {:.2f}\n", cold.ours,
             cold.theirs, cold.ratio);

  std::vector<double> warm;
  for (int run = 0; run < kWarmRuns; ++run)
    warm.push_back(bench::seconds(ours));
  fmt::print("warm sync of the same {} packages (all installed): median {:.1f} ms of {} runs "
             "(goal under 50 ms)\n",
             bench::kPackages, bench::median(warm) * 1000, kWarmRuns);
  clear_ours();
  clear_theirs();
  if (std::getenv("BF_BENCH_KEEP") == nullptr)
    fs::remove_all(data);
  return 0;
}
