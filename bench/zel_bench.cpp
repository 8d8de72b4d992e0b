// The package manager's command line against what it stands on, two figures:
//  1. `zel install` of the store benchmark's package set (50 registry packages of 200
//     incompressible files, 2 MB each, tar.gz) into an empty store, beside the same install
//     through the program's project sync in this process, on two cores, idle and then under a
//     busy loop per core (two_cores.hpp): medians of the paired ratios of wall time and CPU.
//     Goal: at most 1.1 times the sync, what zel pays for starting cold (loading its libraries,
//     first use of its memory) included. Beside it the same sync in a process of its own,
//     started for each run as zel is.
//  2. `zel pack` of the packing benchmark's folder (5,000 files, 200 MB), beside
//     `zip -r -6 -X` of the same folder. Paired runs; medians. Goal: at most 0.64 times zip.
// The registry and download host is python3's HTTP server in a process of its own.
//   zel_bench [DATA_DIR]   (default /tmp/bf-zel-bench; built when missing, removed afterwards
//                           unless BF_BENCH_KEEP is set)
#include "machine_load.hpp"
#include "pack_data.hpp"
#include "package_host.hpp"
#include "paired_runs.hpp"
#include "project_sync_run.hpp"
#include "two_cores.hpp"

namespace fs = std::filesystem;
using bench::quoted;
using bench::run;

namespace {

constexpr int kPackPairs = 3;

// `zel` with HOME at `home`, so that its store is `home/.zel`; its output dropped.
void zel(const fs::path& home, const std::string& args) {
  run("HOME=" + quoted(home) + " " + quoted(BF_ZEL) + " " + args + " > /dev/null");
}

// The sync of `folder` into the store under `home`, in this program started again.
void sync_in_own_process(const fs::path& self, const fs::path& folder, const fs::path& home) {
  run(quoted(self) + " --sync " + quoted(folder) + " " + quoted(home));
}

void install_figure(const fs::path& self, const fs::path& data) {
  if (!fs::exists(data / "www" / "dl" / (bench::package_name(bench::kPackages - 1) + ".tar.gz")))
    fs::remove_all(bench::make_package_set(data) / "src");
  bench::FileServer server(data / "www");
  bench::write_registry_answers(data, server.origin(), bench::kPackages);
  const fs::path ours_folder = data / "zel-project";
  const fs::path theirs_folder = data / "sync-project";
  bench::write_sync_project(ours_folder, server.origin());
  bench::write_sync_project(theirs_folder, server.origin());
  const fs::path ours_home = data / "zel-home";
  const fs::path theirs_home = data / "sync-home";
  const auto ours = [&] { zel(ours_home, "install " + quoted(ours_folder)); };
  const auto theirs = [&] { bench::sync_project(theirs_folder, theirs_home); };
  const auto clear_ours = [&] {
    fs::remove_all(ours_home / ".zel");
    fs::remove_all(ours_folder / ".zel");
    fs::remove(ours_folder / "zel.lock");
  };
  const auto clear_theirs = [&] {
    fs::remove_all(theirs_home);
    fs::remove_all(theirs_folder / ".zel");
  };
  // One round of each first, so that both meet a warm page cache for the archives.
  const bench::SavedAffinity all_cores;
  clear_ours();
  ours();
  clear_theirs();
  theirs();
  fmt::print("zel install of {} registry packages ({} files, {:.1f} MB each) into an empty "
             "store; medians of {} paired runs\n",
             bench::kPackages, bench::kFilesPerPackage,
             bench::kFilesPerPackage * bench::kFileBytes / 1e6, bench::kPackagePairs);
  // Ours ÷ the sync in this program; goal at most 1.1x.
  bench::print_idle_and_busy(
      "zel install",
      bench::idle_and_busy({clear_ours, ours}, {clear_theirs, theirs}, bench::kPackagePairs));
  const auto cold = [&] { sync_in_own_process(self, theirs_folder, theirs_home); };
  bench::print_idle_and_busy(
      "zel install vs the sync started as a process",
      bench::idle_and_busy({clear_ours, ours}, {clear_theirs, cold}, bench::kPackagePairs));
  clear_ours();
  clear_theirs();
}

void pack_figure(const fs::path& data) {
  const fs::path package = data / "pkg";
  if (!fs::exists(package / "zel.toml"))
    bench::make_pack_data(package);
  const fs::path home = data / "pack-home";
  const fs::path ours_out = data / "ours";
  const fs::path theirs_zip = data / "theirs.zip";
  const auto ours = [&] { zel(home, "pack " + quoted(package) + " --out " + quoted(ours_out)); };
  const auto theirs = [&] {
    run("cd " + quoted(package) + " && zip -q -r -6 -X " + quoted(theirs_zip) + " .");
  };
  const auto clear_ours = [&] { fs::remove_all(ours_out); };
  const auto clear_theirs = [&] { fs::remove(theirs_zip); };
  fs::create_directories(home);
  clear_ours();
  ours();
  clear_theirs();
  theirs();
  const bench::Paired times = bench::paired({clear_ours, ours}, {clear_theirs, theirs}, kPackPairs);
  fmt::print("zel pack of {} files, {:.0f} MB; medians of {} paired runs\n", bench::kPackFiles,
             bench::kPackFiles * bench::kPackFileBytes / 1e6, kPackPairs);
  fmt::print("zel pack {:.3f} s  zip -r -6 -X {:.3f} s  ratio {:.2f} (goal <= 0.64) {}\n",
             times.ours, times.theirs, times.ratio, bench::load_note());
  clear_ours();
  clear_theirs();
}

} // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string_view(argv[1]) == "--sync") {
    bench::sync_project(argv[2], argv[3]);
    return 0;
  }
  const fs::path self = fs::absolute(argv[0]);
  const fs::path data = argc > 1 ? fs::path(argv[1]) : fs::path("/tmp/bf-zel-bench");
  install_figure(self, data);
  pack_figure(data);
  if (std::getenv("BF_BENCH_KEEP") == nullptr)
    fs::remove_all(data);
  return 0;
}
