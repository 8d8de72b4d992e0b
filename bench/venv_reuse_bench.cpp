// Deciding that an existing virtual environment can be reused, for a pinned set of 20
// packages: the reuse test alone (one listing of site-packages, one read and parse of
// metadata.json), and the whole ensure_venv of a reused environment (the test, then the usage
// record rewritten by atomic replace). Neither may start a process: the home folder holds no
// uv, and the run fails if one was fetched or a tools folder appeared. Goal: under 5 ms.
#include "zel/core/python/venv_manager.hpp"

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using zel::core::ResolvedDependencySet;

constexpr int kPackages = 20;

struct Fixture {
  fs::path home;
  fs::path venvs;
  fs::path folder;
  ResolvedDependencySet set;

  Fixture() {
    char pattern[] = "/tmp/bf-venv-bench-XXXXXX";
    home = ::mkdtemp(pattern);
    ::setenv("HOME", home.c_str(), 1);
    ::unsetenv("USERPROFILE");
    venvs = home / ".zel" / "venvs";
    set.python_version = {3, 11, std::nullopt};
    for (int i = 0; i < kPackages; ++i)
      set.packages.emplace(fmt::format("package_{:02}", i), fmt::format("{}.{}.0", 1 + i % 3, i));
    folder = venvs / zel::core::dependency_set_hash(set);
    // A site-packages as an installer leaves it: a module and a dist-info per package, with
    // the usual companions beside them.
    const fs::path site = folder / "lib" / "python3.11" / "site-packages";
    fs::create_directories(site / "__pycache__");
    fs::create_directories(folder / "bin");
    std::ofstream(folder / "pyvenv.cfg") << "home = /usr/bin\n";
    std::ofstream(site / "_virtualenv.pth") << "import _virtualenv\n";
    std::ofstream(site / "_virtualenv.py") << "\n";
    for (const auto& [name, version] : set.packages) {
      fs::create_directories(site / name);
      std::ofstream(site / name / "__init__.py") << "\n";
      const fs::path info = site / fmt::format("{}-{}.dist-info", name, version);
      fs::create_directories(info);
      for (const char* file : {"METADATA", "RECORD", "WHEEL", "INSTALLER"})
        std::ofstream(info / file) << "Name: " << name << "\n";
    }
    // The first use records the environment's metadata.json.
    auto first = zel::core::VenvManager(venvs).ensure_venv(set, std::vector<std::string>{"a@1"});
    if (!first || !fs::exists(folder / "metadata.json")) {
      std::fprintf(stderr, "fixture: %s\n",
                   first ? "no metadata.json" : first.error().message().c_str());
      std::exit(1);
    }
  }
  ~Fixture() {
    std::error_code ignored;
    fs::remove_all(home, ignored);
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

void BM_ReuseTest(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    auto reason = zel::core::venv_rebuild_reason(f.folder, f.set);
    if (reason)
      state.SkipWithError(reason->c_str());
    benchmark::DoNotOptimize(reason);
  }
}
BENCHMARK(BM_ReuseTest)->Unit(benchmark::kMicrosecond);

void BM_EnsureReusedVenv(benchmark::State& state) {
  Fixture& f = fixture();
  const zel::core::VenvManager manager(f.venvs);
  const std::vector<std::string> used_by = {"acme/rig@1.0.0"};
  for (auto _ : state) {
    auto folder = manager.ensure_venv(f.set, used_by);
    if (!folder)
      state.SkipWithError(folder.error().message().c_str());
    benchmark::DoNotOptimize(folder);
  }
}
BENCHMARK(BM_EnsureReusedVenv)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // No uv was needed: nothing was fetched and no process ran.
  if (fs::exists(fixture().home / ".zel" / "tools")) {
    std::fprintf(stderr, "a reused environment reached for uv\n");
    return 1;
  }
  std::printf("processes started: 0\n");
  return 0;
}
