// Package archive extraction and tree hashing against the system's tools, on about 200 MB in
// 5,000 files: our zip and tar.gz extraction beside `bsdtar -xf`, and our tree hash beside
// `openssl dgst -sha256` over the same bytes concatenated in the same order. Like is compared
// with like: each side is a whole process started the same way (ours is this program run
// with --extract or --tree-hash), and the two sides run in turn, alternating which goes
// first. Extraction runs on two cores, idle and then under a busy loop per core, and prints
// the medians of ours / theirs for wall time and CPU (two_cores.hpp); the tree hash prints
// the median time of each side and the median of the paired ratios (below 1 is faster).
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

// The regular files under `root` in the tree hash's order (component-wise bytes).
std::vector<fs::path> hash_order(const fs::path& root) {
  std::vector<std::string> relative;
  for (auto& entry : fs::recursive_directory_iterator(root))
    if (entry.is_regular_file())
      relative.push_back(fs::relative(entry.path(), root).string());
  std::sort(relative.begin(), relative.end(), [](const std::string& a, const std::string& b) {
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
      unsigned char x = a[i] == '/' ? 0 : static_cast<unsigned char>(a[i]);
      unsigned char y = b[i] == '/' ? 0 : static_cast<unsigned char>(b[i]);
      if (x != y)
        return x < y;
    }
    return a.size() < b.size();
  });
  std::vector<fs::path> out;
  for (auto& r : relative)
    out.push_back(root / r);
  return out;
}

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
  if (mode == "--tree-hash" && argc == 3) {
    auto digest = zel::core::compute_tree_hash(argv[2]);
    if (!digest)
      return 1;
    fmt::print("{}\n", *digest);
    return 0;
  }
  fmt::print(stderr, "usage: archive_bench [DATA_DIR] | --extract ARCHIVE OUT | --tree-hash DIR\n");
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
  // Tree hash against openssl over the concatenation of the same files in the same order.
  fs::path concatenated = data / "concatenated.bin";
  {
    std::ofstream out(concatenated, std::ios::binary);
    for (const fs::path& file : hash_order(ours)) {
      std::ifstream in(file, std::ios::binary);
      out << in.rdbuf();
    }
  }
  const Paired hash =
      paired({[] {}, [&] { run(quoted(self) + " --tree-hash " + quoted(ours) + " > /dev/null"); }},
             {[] {}, [&] { run("openssl dgst -sha256 " + quoted(concatenated) + " > /dev/null"); }},
             kPairs);
  fmt::print("tree hash          ours {:.3f} s ({:.0f} MB/s)  openssl {:.3f} s ({:.0f} MB/s)\n",
             hash.ours, mb / hash.ours, hash.theirs, mb / hash.theirs);
  // One line a figure, named and followed by its ratio, for whatever reads the figures.
  fmt::print("tree_hash ratio {:.2f}x (quartiles {:.2f}-{:.2f}; goal at most 1.0x)  {}\n",
             hash.ratio, hash.ratio_q1, hash.ratio_q3, bench::load_note());

  fs::remove_all(ours);
  fs::remove_all(theirs);
  fs::remove(concatenated);
  if (std::getenv("BF_BENCH_KEEP") == nullptr)
    fs::remove_all(data);
  return 0;
}
