// Staging a dev package of 10,000 files (about 80 MB in 200 folders) for a session, beside
// `cp -a` of the same tree; and the forward watcher carrying a batch of 1,000 changed files of
// that workspace into the staged copy (from the first write to the last file copied).
// Paired runs, alternating which goes first; medians.
//   session_staging_bench [DATA_DIR]   (default /tmp/bf-staging-bench; removed afterwards
//                                       unless BF_BENCH_KEEP is set)
#include "desktop/session/packages.hpp"
#include "desktop/session/watcher/watch_plan.hpp"

#include "paired_runs.hpp"

#include <nlohmann/json.hpp>

#include <fstream>
#include <random>
#include <thread>

namespace fs = std::filesystem;
using bench::quoted;
using bench::run;

namespace {

constexpr int kPairs = 5;
constexpr int kFiles = 10'000;
constexpr std::size_t kFileBytes = 8'000;
constexpr int kChanged = 1'000;

void make_workspace(const fs::path& workspace) {
  std::mt19937_64 random(11);
  std::string bytes(kFileBytes, '\0');
  for (int i = 0; i < kFiles; ++i) {
    const fs::path file = workspace / fmt::format("d{}", i % 40) / fmt::format("s{}", i % 5) /
                          fmt::format("f{}.py", i);
    fs::create_directories(file.parent_path());
    for (auto& c : bytes)
      c = static_cast<char>('a' + random() % 26);
    std::ofstream(file, std::ios::binary) << bytes;
  }
}

} // namespace

int main(int argc, char** argv) {
  const fs::path data = argc > 1 ? fs::path(argv[1]) : fs::path("/tmp/bf-staging-bench");
  const fs::path workspace = data / "workspace";
  const fs::path store = data / "store/_dev";
  const fs::path packages = data / "project/.zel/packages";
  const fs::path root = data / "staging";
  const fs::path theirs = data / "cp-copy";
  if (!fs::exists(workspace / "d0")) {
    fs::remove_all(data);
    make_workspace(workspace);
    fs::create_directories(store);
    fs::create_directory_symlink(workspace, store / "tool@1.0");
    fs::create_directories(packages);
    std::ofstream(packages / "me.tool.json")
        << nlohmann::json{{"hpath", {(store / "tool@1.0").string()}}}.dump();
  }
  const desktop::session::DevWorkspaceMap map{{"tool@1.0", workspace}};

  const auto ours = [&] {
    auto staged = desktop::session::stage_session_packages("bench", packages, root, map);
    if (!staged || !*staged) {
      fmt::print(stderr, "staging failed\n");
      std::exit(1);
    }
  };
  const auto cp = [&] { run("cp -a " + quoted(workspace) + " " + quoted(theirs)); };
  const auto clear_ours = [&] { fs::remove_all(root); };
  const auto clear_theirs = [&] { fs::remove_all(theirs); };
  clear_ours();
  ours();
  clear_theirs();
  cp();
  const bench::Paired times = bench::paired({clear_ours, ours}, {clear_theirs, cp}, kPairs);
  fmt::print("staging {} files, {:.0f} MB; medians of {} paired runs\n", kFiles,
             kFiles * kFileBytes / 1e6, kPairs);
  fmt::print("ours (staging) {:.3f} s  cp -a {:.3f} s  ratio {:.2f} (goal at most 1.20)\n",
             times.ours, times.theirs, times.ratio);

  // A batch of 1,000 changed files through the forward watcher.
  desktop::session::SessionContext context;
  const fs::path staged = root / "bench/content/me.tool";
  auto handle = desktop::session::start_session_watchers(
      context, {desktop::session::WatchPlan{workspace, staged, "bench", std::nullopt}});
  if (!handle) {
    fmt::print(stderr, "watchers failed\n");
    return 1;
  }
  std::this_thread::sleep_for(std::chrono::seconds(1)); // the watch stands
  std::vector<double> batches;
  for (int round = 0; round < 3; ++round) {
    const std::string content = fmt::format("changed in round {}\n", round);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kChanged; ++i)
      std::ofstream(workspace / fmt::format("d{}", i % 40) / fmt::format("s{}", i % 5) /
                        fmt::format("f{}.py", i),
                    std::ios::binary)
          << content;
    const auto copied = [&] {
      for (int i = 0; i < kChanged; ++i) {
        std::ifstream in(staged / fmt::format("d{}", i % 40) / fmt::format("s{}", i % 5) /
                             fmt::format("f{}.py", i),
                         std::ios::binary);
        std::string text(std::istreambuf_iterator<char>(in), {});
        if (text != content)
          return false;
      }
      return true;
    };
    while (!copied())
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    batches.push_back(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  handle->stop_and_join();
  fmt::print("watcher: {} changed files copied in {:.3f} s (median of 3; the 250 ms batch window "
             "included)\n",
             kChanged, bench::median(batches));
  if (std::getenv("BF_BENCH_KEEP") == nullptr)
    fs::remove_all(data);
  return 0;
}
