// Package archive extraction and tree hashing against the system's tools, on about 200 MB in
// 5,000 files: our zip and tar.gz extraction beside `bsdtar -xf`, and our tree hash beside
// `openssl dgst -sha256` over the same bytes concatenated in the same order. Prints the best
// of three runs of each and the ratios (ours / theirs; below 1 is faster).
//   archive_bench [DATA_DIR]   (default /tmp/bf-archive-bench; built when missing, removed
//                               afterwards unless BF_BENCH_KEEP is set)
#include "zel/core/fetch/extract.hpp"
#include "zel/core/tree_hash.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

double seconds(const std::function<void()>& work) {
  auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void run(const std::string& command) {
  if (std::system(command.c_str()) != 0) {
    fmt::print(stderr, "command failed: {}\n", command);
    std::exit(1);
  }
}

std::string quoted(const fs::path& path) {
  return "'" + path.native() + "'";
}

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

std::uint64_t tree_bytes(const fs::path& root) {
  std::uint64_t total = 0;
  for (auto& entry : fs::recursive_directory_iterator(root))
    if (entry.is_regular_file())
      total += entry.file_size();
  return total;
}

} // namespace

int main(int argc, char** argv) {
  fs::path data = argc > 1 ? fs::path(argv[1]) : fs::path("/tmp/bf-archive-bench");
  fs::path script = fs::path(__FILE__).parent_path() / "archive_bench_data.sh";
  if (!fs::exists(data / "pkg.zip") || !fs::exists(data / "pkg.tar.gz"))
    run("bash " + quoted(script) + " " + quoted(data));
  const std::uint64_t bytes = tree_bytes(data / "pkg");
  const double mb = static_cast<double>(bytes) / 1e6;
  fmt::print("data: {:.1f} MB in {} (5,000 files)\n", mb, data.string());

  constexpr int kRuns = 3;
  fs::path ours = data / "out-ours", theirs = data / "out-bsdtar";
  for (const char* name : {"pkg.zip", "pkg.tar.gz"}) {
    fs::path archive = data / name;
    double best_ours = 1e9, best_theirs = 1e9;
    for (int run_index = 0; run_index < kRuns; ++run_index) {
      fs::remove_all(ours);
      fs::remove_all(theirs);
      run("sync");
      best_ours =
          std::min(best_ours, seconds([&] {
                     auto result = zel::core::extract_archive(archive, ours);
                     if (!result) {
                       fmt::print(stderr, "extraction failed: {}\n", result.error().message());
                       std::exit(1);
                     }
                   }));
      run("sync");
      fs::create_directories(theirs);
      best_theirs = std::min(best_theirs, seconds([&] {
                               run("bsdtar -xf " + quoted(archive) + " -C " + quoted(theirs));
                             }));
    }
    // Same bytes out of both: ours strips the root folder pkg/.
    auto a = zel::core::compute_tree_hash(ours), b = zel::core::compute_tree_hash(theirs / "pkg");
    if (!a || !b || *a != *b) {
      fmt::print(stderr, "extracted trees differ\n");
      return 1;
    }
    fmt::print(
        "extract {:<11} ours {:.3f} s ({:.0f} MB/s)  bsdtar {:.3f} s ({:.0f} MB/s)  ratio {:.2f}\n",
        name, best_ours, mb / best_ours, best_theirs, mb / best_theirs, best_ours / best_theirs);
  }

  // Tree hash against openssl over the concatenation of the same files in the same order.
  fs::path concatenated = data / "concatenated.bin";
  {
    std::ofstream out(concatenated, std::ios::binary);
    for (const fs::path& file : hash_order(ours)) {
      std::ifstream in(file, std::ios::binary);
      out << in.rdbuf();
    }
  }
  double best_hash = 1e9, best_openssl = 1e9;
  std::string digest;
  for (int run_index = 0; run_index < kRuns; ++run_index) {
    best_hash = std::min(
        best_hash, seconds([&] { digest = zel::core::compute_tree_hash(ours).value_or(""); }));
    best_openssl = std::min(best_openssl, seconds([&] {
                              run("openssl dgst -sha256 " + quoted(concatenated) + " > /dev/null");
                            }));
  }
  fmt::print("tree hash          ours {:.3f} s ({:.0f} MB/s)  openssl {:.3f} s ({:.0f} MB/s)  "
             "ratio {:.2f}\n",
             best_hash, mb / best_hash, best_openssl, mb / best_openssl, best_hash / best_openssl);

  fs::remove_all(ours);
  fs::remove_all(theirs);
  fs::remove(concatenated);
  if (std::getenv("BF_BENCH_KEEP") == nullptr)
    fs::remove_all(data);
  return 0;
}
