// The tree hash of a package folder of 5,000 files and about 205 MB beside `openssl dgst
// -sha256` over the same bytes concatenated in the same order, each a process of its own (ours
// is this program run with --tree-hash), on two cores idle and under a busy loop per core:
// wall time and CPU (every thread and child) of ours / openssl's, medians of the pairs.
//   tree_hash_bench [DATA_DIR]   (default /tmp/bf-tree-hash-bench; built when missing, removed
//                                 afterwards unless BF_BENCH_KEEP is set)
#include "zel/core/tree_hash.hpp"

#include "two_cores.hpp"

#include <algorithm>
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

constexpr int kPairs = 7;

// The regular files under `root` in the tree hash's order (component-wise bytes).
std::vector<fs::path> hash_order(const fs::path& root) {
  std::vector<std::string> relative;
  for (auto& entry : fs::recursive_directory_iterator(root))
    if (entry.is_regular_file())
      relative.push_back(fs::relative(entry.path(), root).string());
  std::sort(relative.begin(), relative.end(), zel::core::tree_hash_path_less);
  std::vector<fs::path> out;
  for (auto& r : relative)
    out.push_back(root / r);
  return out;
}

} // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string_view(argv[1]) == "--tree-hash") {
    auto digest = zel::core::compute_tree_hash(argv[2]);
    if (!digest) {
      fmt::print(stderr, "tree hash failed: {}\n", digest.error().message());
      return 1;
    }
    fmt::print("{}\n", *digest);
    return 0;
  }
  const fs::path self = fs::absolute(argv[0]);
  const fs::path data = argc > 1 ? fs::path(argv[1]) : fs::path("/tmp/bf-tree-hash-bench");
  const fs::path package = data / "pkg";
  if (!fs::exists(package))
    run("bash " + quoted(fs::path(BF_BENCH_SOURCE_DIR) / "archive_bench_data.sh") + " " +
        quoted(data) + " > /dev/null");
  const fs::path concatenated = data / "concatenated.bin";
  std::uint64_t bytes = 0;
  {
    std::ofstream out(concatenated, std::ios::binary);
    for (const fs::path& file : hash_order(package)) {
      bytes += fs::file_size(file);
      std::ifstream in(file, std::ios::binary);
      out << in.rdbuf();
    }
  }
  fmt::print("tree hash of {:.0f} MB in 5,000 files beside openssl dgst -sha256 of the same "
             "bytes in one file; medians of {} pairs\n",
             static_cast<double>(bytes) / 1e6, kPairs);

  const bench::Side ours{
      [] {}, [&] { run(quoted(self) + " --tree-hash " + quoted(package) + " > /dev/null"); }};
  const bench::Side openssl{
      [] {}, [&] { run("openssl dgst -sha256 " + quoted(concatenated) + " > /dev/null"); }};
  // Both read from the page cache, warmed by a run of each first.
  ours.work();
  openssl.work();
  bench::print_idle_and_busy("tree hash", bench::idle_and_busy(ours, openssl, kPairs));

  fs::remove(concatenated);
  if (std::getenv("BF_BENCH_KEEP") == nullptr)
    fs::remove_all(data);
  return 0;
}
