// Loading 500 generated manifests of 2 to 4 KB with the manifest loader, beside a bare toml++
// parse of the same files: the difference is the reader's own cost (the scan ahead of the
// parser, positions, our own tree, section readers). Both are measured from disk and from
// memory, with the steps of reading from memory on their own. Last, the loader and the bare
// parse run in turn (alternating which goes first) over all files, and the medians of each
// side and of the paired ratios are printed: the figure that holds on a busy machine.
// toml++ in the configuration the reader compiles, so that both sides run the same parser.
#include "base/toml/tomlpp.hpp"

#include "paired_runs.hpp"

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "base/toml/parse_toml.hpp"
#include "base/toml/scan_toml.hpp"
#include "zel/package/load_manifest.hpp"

namespace {

namespace fs = std::filesystem;

// One manifest of roughly `target` bytes: package and compat sections, then dependencies,
// runtime entries and scripts until the size is reached, as a large real package has them.
std::string generate_manifest(std::mt19937& rng, std::size_t index, std::size_t target) {
  std::uniform_int_distribution<int> pick(0, 999);
  std::string out = fmt::format(
      "[package]\npath = \"studio-{}/tool-{}\"\nname = \"Tool {}\"\nversion = \"{}.{}.{}\"\n"
      "description = \"A generated package used to measure manifest loading; it carries the "
      "descriptive fields a published package usually has.\"\n"
      "authors = [\"Ann Example <ann@example.com>\", \"Bob Example <bob@example.com>\"]\n"
      "license = \"MIT\"\nreadme = \"README.md\"\nhomepage = \"https://example.com/tool-{}\"\n"
      "repository = \"https://example.com/git/tool-{}\"\n"
      "keywords = [\"houdini\", \"tools\", \"rigging\", \"kit-{}\"]\ncategories = [\"utility\"]\n\n"
      "[compat]\nhoudini = \">=20.{},<22\"\nplatforms = [\"windows-x86_64\", \"linux-x86_64\", "
      "\"macos-aarch64\"]\n\n[dependencies]\n",
      index % 37, index, index, pick(rng) % 5, pick(rng) % 20, pick(rng), index, index, index,
      pick(rng) % 10, pick(rng) % 6);
  for (int i = 0; out.size() < target * 2 / 3; ++i) {
    out += fmt::format("\"vendor-{}/lib-{}\" = {{ version = \"^{}.{}\", optional = {} }}\n", i % 7,
                       i, pick(rng) % 4, pick(rng) % 10, i % 3 == 0 ? "true" : "false");
  }
  out += "\n[runtime]\n";
  for (int i = 0; out.size() < target * 5 / 6; ++i) {
    out += fmt::format(
        "TOOL_{}_PATH = {{ method = \"prepend\", value = \"$ZEL_PACKAGE_ROOT/lib/{}\" }}\n", i, i);
  }
  out += "\n[scripts]\n";
  for (int i = 0; out.size() < target; ++i) {
    out += fmt::format("task-{} = \"python -m tool.task_{} --verbose\"\n", i, i);
  }
  return out;
}

struct Corpus {
  fs::path dir;
  std::vector<fs::path> files;
  std::vector<std::string> texts;
  std::size_t bytes = 0;

  Corpus() {
    dir = fs::temp_directory_path() / fmt::format("bf-manifest-bench-{}", ::getpid());
    fs::create_directories(dir);
    std::mt19937 rng(20250101);
    std::uniform_int_distribution<std::size_t> size(2048, 4096);
    for (std::size_t i = 0; i < 500; ++i) {
      texts.push_back(generate_manifest(rng, i, size(rng)));
      files.push_back(dir / fmt::format("m{:03}.toml", i));
      std::ofstream(files.back(), std::ios::binary) << texts.back();
      bytes += texts.back().size();
    }
  }
  ~Corpus() { fs::remove_all(dir); }
};

const Corpus& corpus() {
  static const Corpus instance;
  return instance;
}

std::string read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream buffer;
  buffer << in.rdbuf();
  return std::move(buffer).str();
}

void BM_LoadManifestFiles(benchmark::State& state) {
  const Corpus& c = corpus();
  for (auto _ : state) {
    for (const auto& file : c.files) {
      auto manifest = zel::package::load_manifest(file);
      if (!manifest)
        state.SkipWithError(manifest.error().message().c_str());
      benchmark::DoNotOptimize(manifest);
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * c.bytes));
}
BENCHMARK(BM_LoadManifestFiles)->Unit(benchmark::kMillisecond);

void BM_BareTomlppParseFiles(benchmark::State& state) {
  const Corpus& c = corpus();
  for (auto _ : state) {
    for (const auto& file : c.files) {
      std::string text = read_all(file);
      auto result = toml::parse(text);
      if (!result)
        state.SkipWithError("toml++ refused a generated manifest");
      benchmark::DoNotOptimize(result);
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * c.bytes));
}
BENCHMARK(BM_BareTomlppParseFiles)->Unit(benchmark::kMillisecond);

void BM_ReadManifestText(benchmark::State& state) {
  const Corpus& c = corpus();
  for (auto _ : state) {
    for (const auto& text : c.texts)
      benchmark::DoNotOptimize(zel::package::read_manifest_text(text));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * c.bytes));
}
BENCHMARK(BM_ReadManifestText)->Unit(benchmark::kMillisecond);

void BM_BareTomlppParseText(benchmark::State& state) {
  const Corpus& c = corpus();
  for (auto _ : state) {
    for (const auto& text : c.texts)
      benchmark::DoNotOptimize(toml::parse(text));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * c.bytes));
}
BENCHMARK(BM_BareTomlppParseText)->Unit(benchmark::kMillisecond);

// The steps of reading from memory, for where the time goes: the scan ahead of the parser,
// and the scan, parse and conversion into our own tree.
void BM_ScanTomlText(benchmark::State& state) {
  const Corpus& c = corpus();
  for (auto _ : state) {
    for (const auto& text : c.texts)
      benchmark::DoNotOptimize(base::toml::scan_toml(text));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * c.bytes));
}
BENCHMARK(BM_ScanTomlText)->Unit(benchmark::kMillisecond);

void BM_ParseTomlText(benchmark::State& state) {
  const Corpus& c = corpus();
  for (auto _ : state) {
    for (const auto& text : c.texts)
      benchmark::DoNotOptimize(base::toml::parse_toml(text));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * c.bytes));
}
BENCHMARK(BM_ParseTomlText)->Unit(benchmark::kMillisecond);

// One pass of each side over every file per pair, the side that goes first alternating.
void print_paired(std::string_view name, const std::function<void()>& ours,
                  const std::function<void()>& bare) {
  constexpr int kPairs = 21;
  const bench::Paired times = bench::paired({[] {}, ours}, {[] {}, bare}, kPairs);
  fmt::print("{}: manifest loader {:.1f} ms, bare toml++ parse {:.1f} ms, paired ratio {:.3f} "
             "(medians of {} pairs)\n",
             name, times.ours * 1e3, times.theirs * 1e3, times.ratio, kPairs);
}

void print_paired_figures() {
  const Corpus& c = corpus();
  print_paired(
      "from files",
      [&] {
        for (const auto& file : c.files)
          benchmark::DoNotOptimize(zel::package::load_manifest(file));
      },
      [&] {
        for (const auto& file : c.files) {
          std::string text = read_all(file);
          benchmark::DoNotOptimize(toml::parse(text));
        }
      });
  print_paired(
      "from memory",
      [&] {
        for (const auto& text : c.texts)
          benchmark::DoNotOptimize(zel::package::read_manifest_text(text));
      },
      [&] {
        for (const auto& text : c.texts)
          benchmark::DoNotOptimize(toml::parse(text));
      });
}

} // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  print_paired_figures();
  return 0;
}
