// A search over a git registry index of 5,000 package files beside `grep -rl` over the same
// clone. Like is compared with like: each side is a whole process started the same way (ours
// is this program run with --search), the two run in turn, alternating which goes first, on
// a warm file cache. Prints the median time of each side, the median of the paired ratios
// (ours / grep; below 1 is faster) and the median time of the search alone, in process.
//   registry_bench [DATA_DIR]   (default /tmp/bf-registry-bench; built when missing, removed
//                                afterwards unless BF_BENCH_KEEP is set)
#include "zel/core/registry/git_index_registry.hpp"

#include "paired_runs.hpp"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;
using bench::median;
using bench::quoted;
using bench::run;
using bench::seconds;

namespace {

constexpr int kPairs = 9;
constexpr int kCreators = 100;
constexpr int kPackagesPerCreator = 50;
constexpr std::string_view kQuery = "viewport";

// Three builds a package, one in ten described with the query word; committed to a
// repository and cloned shallowly, as the registry does.
void make_index(const fs::path& data) {
  const fs::path work = data / "work";
  fs::remove_all(data);
  fs::create_directories(work);
  std::ofstream(work / "config.json") << R"({"dl":"https://dl.example"})";
  for (int c = 0; c < kCreators; ++c) {
    const std::string creator = fmt::format("creator{:03}", c);
    fs::create_directories(work / creator);
    for (int p = 0; p < kPackagesPerCreator; ++p) {
      const std::string name = fmt::format("{}/package-{:02}", creator, p);
      const std::string description = (c * kPackagesPerCreator + p) % 10 == 0
                                          ? "Tools for the viewport and its cameras"
                                          : "Procedural modelling helpers for Houdini";
      std::ofstream out(work / creator / fmt::format("package-{:02}.json", p));
      for (const char* version : {"1.0.0", "1.1.0", "2.0.0"})
        out << fmt::format(R"({{"name":"{}","vers":"{}","cksum":"sha256:{}","dl":"https://dl.)"
                           R"(example/{}-{}.zip","platform":"universal","description":"{}",)"
                           R"("author":"Studio {}","created_at":"2024-05-01T12:00:00Z"}})"
                           "\n",
                           name, version, std::string(64, 'a'), name, version, description, c);
    }
  }
  run("cd " + quoted(work) + " && git init -q && git add -A && git -c user.name=b -c " +
      "user.email=b@example -c commit.gpgsign=false commit -q -m index");
  run("git clone -q --depth=1 file://" + work.native() + " " + quoted(data / "clone"));
}

} // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string_view(argv[1]) == "--search") {
    const zel::core::GitIndexRegistry index("bench", "", argv[2]);
    auto found = index.search(argv[3]);
    if (!found) {
      fmt::print(stderr, "search failed: {}\n", found.error().message());
      return 1;
    }
    fmt::print("{}\n", found->total);
    return 0;
  }
  const fs::path self = fs::absolute(argv[0]);
  const fs::path data = argc > 1 ? fs::path(argv[1]) : fs::path("/tmp/bf-registry-bench");
  const fs::path clone = data / "clone";
  if (!fs::exists(clone / "config.json"))
    make_index(data);

  const zel::core::GitIndexRegistry index("bench", "", clone);
  const auto found = index.search(kQuery);
  if (!found || found->total != kCreators * kPackagesPerCreator / 10) {
    fmt::print(stderr, "the search did not find the expected packages\n");
    return 1;
  }
  const std::string query(kQuery);
  const auto ours = [&] {
    run(quoted(self) + " --search " + quoted(clone) + " " + query + " > /dev/null");
  };
  const auto grep = [&] { run("grep -rl " + query + " " + quoted(clone) + " > /dev/null"); };
  ours();
  grep();
  const bench::Paired times = bench::paired({[] {}, ours}, {[] {}, grep}, kPairs);
  std::vector<double> in_process;
  for (int i = 0; i < kPairs; ++i)
    in_process.push_back(seconds([&] { (void)index.search(kQuery); }));
  fmt::print("index: {} package files ({} entries) in {}; medians of {} paired runs\n",
             kCreators * kPackagesPerCreator, kCreators * kPackagesPerCreator * 3, clone.string(),
             kPairs);
  fmt::print("search '{}'  ours {:.1f} ms  grep -rl {:.1f} ms  ratio {:.2f}  (in process {:.1f} "
             "ms)\n",
             kQuery, times.ours * 1e3, times.theirs * 1e3, times.ratio, median(in_process) * 1e3);
  if (std::getenv("BF_BENCH_KEEP") == nullptr)
    fs::remove_all(data);
  return 0;
}
