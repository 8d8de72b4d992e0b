// Package archive extraction against the system's tool, on about 200 MB in 5,000 files: our
// zip and tar.gz extraction beside `bsdtar -xf` (the tree hash is raced in tree_hash_bench).
// Like is compared with like: each side is a whole process started the same way (ours is this
// program run with --extract), and the two sides run in turn, alternating which goes first.
// Extraction runs on two cores, idle and then under a busy loop per core, and prints the
// medians of ours / theirs for wall time and CPU (two_cores.hpp).
//   archive_bench [DATA_DIR]   (default /tmp/bf-archive-bench; built when missing, removed
//                               afterwards unless BF_BENCH_KEEP is set)
#include "zel/core/fetch/extract.hpp"
#include "zel/core/tree_hash.hpp"

#include "machine_load.hpp"
#include "paired_runs.hpp"
#include "two_cores.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;
using bench::paired;
using bench::Paired;
using bench::quoted;
using bench::run;
using bench::Side;

namespace {

constexpr int kPairs = 5;

// The program's own modes, run as the "ours" processes.
int serve_mode(int argc, char** argv) {
  const std::string mode = argv[1];
  if (mode == "--extract" && argc == 4) {
    auto result = zel::core::extract_archive(argv[2], argv[3]);
    if (!result) {
      fmt::print(stderr, "extraction failed: {}\n", result.error().message());
      return 1;
    }
    return 0;
  }
  fmt::print(stderr, "usage: archive_bench [DATA_DIR] | --extract ARCHIVE OUT\n");
  return 2;
}

std::uint64_t tree_bytes(const fs::path& root) {
  std::uint64_t total = 0;
  for (auto& entry : fs::recursive_directory_iterator(root))
    if (entry.is_regular_file())
      total += entry.file_size();
  return total;
}

} // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string_view(argv[1]).starts_with("--"))
    return serve_mode(argc, argv);
  const fs::path self = fs::absolute(argv[0]);
  fs::path data = argc > 1 ? fs::path(argv[1]) : fs::path("/tmp/bf-archive-bench");
  fs::path script = fs::path(BF_BENCH_SOURCE_DIR) / "archive_bench_data.sh";
  if (!fs::exists(data / "pkg.zip") || !fs::exists(data / "pkg.tar.gz"))
    run("bash " + quoted(script) + " " + quoted(data));
  const std::uint64_t bytes = tree_bytes(data / "pkg");
  const double mb = static_cast<double>(bytes) / 1e6;
  fmt::print("data: {:.1f} MB in {} (5,000 files); medians of {} paired runs\n", mb, data.string(),
             kPairs);

  fs::path ours = data / "out-ours", theirs = data / "out-bsdtar";
  // The extraction runs on the bench's two cores; the tree hash afterwards on what it had.
  std::optional<bench::SavedAffinity> all_cores(std::in_place);
  for (const char* name : {"pkg.zip", "pkg.tar.gz"}) {
    fs::path archive = data / name;
    const Side extract_ours{
        [&] {
          fs::remove_all(ours);
          run("sync");
        },
        [&] { run(quoted(self) + " --extract " + quoted(archive) + " " + quoted(ours)); }};
    const Side extract_theirs{
        [&] {
          fs::remove_all(theirs);
          fs::create_directories(theirs);
          run("sync");
        },
        [&] { run("bsdtar -xf " + quoted(archive) + " -C " + quoted(theirs)); }};
    const bench::IdleAndBusy figures = bench::idle_and_busy(extract_ours, extract_theirs, kPairs);
    // Same bytes out of both: ours strips the root folder pkg/.
    auto a = zel::core::compute_tree_hash(ours), b = zel::core::compute_tree_hash(theirs / "pkg");
    if (!a || !b || *a != *b) {
      fmt::print(stderr, "extracted trees differ\n");
      return 1;
    }
    bench::print_idle_and_busy(fmt::format("extraction {}", name), figures);
  }

  all_cores.reset();
  fs::remove_all(ours);
  fs::remove_all(theirs);
  if (std::getenv("BF_BENCH_KEEP") == nullptr)
    fs::remove_all(data);
  return 0;
}
