// The package commands' own costs over a store of 500 installed packages (manifests of 2 to 4
// KB as a real package has them):
//   - resolving 20 package requests without a version: one walk of the store (the pass's
//     installed list, read once), beside a bare toml++ parse of the same 500 manifests read from
//     disk;
//   - `zel_list_packages` over the same store;
//   - one hook's round trip (started, its JSON output read and parsed, merged into a launch
//     environment) beside `/bin/true` started the same way (pipes, environment, wait).
// The paired figures alternate which side goes first; medians of each side and of the ratios.
//   package_ops_bench [DATA_DIR]   (default /tmp/bf-package-ops-bench; built when missing)
#include "base/toml/tomlpp.hpp"

#include "paired_runs.hpp"

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include "desktop/packages/hook_runner.hpp"
#include "desktop/packages/installed_packages.hpp"
#include "desktop/packages/package_resolver.hpp"
#include "desktop/packages/prepare_hooks.hpp"
#include "desktop/process/process.hpp"
#include "zel/package/load_manifest.hpp"

namespace fs = std::filesystem;

namespace {

constexpr int kPackages = 500;
constexpr int kSpecs = 20;
constexpr int kPairs = 11;

std::string manifest(std::mt19937& rng, int index) {
  std::uniform_int_distribution<int> pick(0, 999);
  std::string out = fmt::format(
      "[package]\npath = \"studio-{}/tool-{}\"\nname = \"Tool {}\"\nversion = \"1.{}.{}\"\n"
      "description = \"A generated package of the store, with the fields a published one has.\"\n"
      "authors = [\"Ann Example <ann@example.com>\"]\nlicense = \"MIT\"\n\n"
      "[compat]\nhoudini = \">=20.5,<22\"\n\n[runtime]\n",
      index % 37, index, index, index % 20, pick(rng));
  for (int i = 0; out.size() < 1800 + static_cast<std::size_t>(pick(rng)) * 2; ++i)
    out += fmt::format(
        "TOOL_{}_PATH = {{ method = \"prepend\", value = \"$ZEL_PACKAGE_ROOT/lib/{}\" }}\n", i, i);
  out += "\n[scripts]\nbuild = { cmd = \"make all\", label = \"Build\" }\n";
  return out;
}

struct Store {
  std::vector<fs::path> manifests;
};

// <data>/.zel/packages/tool-N@1.x.y, with HOME pointing at <data>.
Store make_store(const fs::path& data) {
  Store store;
  const fs::path packages = data / ".zel" / "packages";
  const bool made = fs::exists(packages);
  std::mt19937 rng(11);
  for (int i = 0; i < kPackages; ++i) {
    const std::string text = manifest(rng, i);
    const auto version = text.substr(text.find("version = \"") + 11);
    const fs::path folder =
        packages / fmt::format("tool-{}@{}", i, version.substr(0, version.find('"')));
    if (!made) {
      fs::create_directories(folder);
      std::ofstream(folder / "zel.toml") << text;
    }
    store.manifests.push_back(folder / "zel.toml");
  }
  return store;
}

std::string read_all(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

void fail(const std::string& what) {
  fmt::print(stderr, "package_ops_bench: {}\n", what);
  std::exit(1);
}

} // namespace

int main(int argc, char** argv) {
  const fs::path data = argc > 1 ? fs::path(argv[1]) : fs::path("/tmp/bf-package-ops-bench");
  fs::create_directories(data);
  ::setenv("HOME", data.c_str(), 1);
  ::unsetenv("USERPROFILE");
  const Store store = make_store(data);

  // Resolution: 20 package requests without a version, each answered from the pass's installed
  // list.
  std::size_t walks = 0;
  const auto resolve = [&] {
    auto resolver = desktop::packages::open_package_resolver(std::nullopt);
    if (!resolver)
      fail(resolver.error().message);
    for (int i = 0; i < kSpecs; ++i) {
      auto found = desktop::packages::resolve_package_spec(
          *resolver, fmt::format("studio-{}/tool-{}", (i * 25) % 37, i * 25));
      if (!found)
        fail("a package request did not resolve");
    }
    walks = resolver->installed ? 1 : 0;
  };
  const auto bare_parse = [&] {
    for (const auto& file : store.manifests) {
      auto parsed = toml::parse(read_all(file));
      if (!parsed)
        fail("toml++ refused a generated manifest");
    }
  };
  resolve();
  bare_parse();
  const bench::Paired resolving = bench::paired({[] {}, resolve}, {[] {}, bare_parse}, kPairs);
  fmt::print("resolving {} unversioned specs over {} installed packages ({} walk of the store): "
             "{:.1f} ms  bare toml++ parse of the {} manifests {:.1f} ms  ratio {:.2f} "
             "(goal <= 1.2)\n",
             kSpecs, kPackages, walks, resolving.ours * 1e3, kPackages, resolving.theirs * 1e3,
             resolving.ratio);

  // Listing.
  std::vector<double> listing;
  for (int i = 0; i < kPairs; ++i) {
    listing.push_back(bench::seconds([] {
      auto listed = desktop::packages::list_installed_zel_packages();
      if (!listed || listed->size() != kPackages)
        fail("zel_list_packages");
    }));
  }
  fmt::print("zel_list_packages over {} packages: {:.1f} ms median of {} (goal < 50 ms)\n",
             kPackages, bench::median(listing) * 1e3, kPairs);

  // A hook's round trip beside /bin/true started the same way.
  const fs::path hook_package = data / "hooked";
  fs::create_directories(hook_package);
  std::ofstream(hook_package / "zel.toml") << R"toml([package]
path = "bench/hooked"
name = "hooked"
version = "1.0.0"
[scripts]
bf_prepare = """printf '{"envVars":{"BENCH_PATH":{"value":"/opt/x","method":"prepend"}}}'"""
)toml";
  auto hooked = zel::package::load_manifest(hook_package / "zel.toml");
  if (!hooked)
    fail(hooked.error().message());
  const desktop::packages::HookBounds bounds{std::chrono::seconds(30),
                                             desktop::packages::kMaxHookStdoutBytes};
  const auto hook_round_trip = [&] {
    desktop::environment::EnvMap launch{{"BENCH_PATH", "/base"}};
    auto vars = desktop::packages::run_env_hook(hook_package, *hooked, "bf_prepare",
                                                desktop::environment::EnvMap{}, bounds);
    if (!vars || !*vars || (*vars)->empty())
      fail("the hook gave no variables");
    for (const auto& [name, var] : **vars)
      desktop::packages::merge_with_current_env(launch, name, var.value, var.method);
  };
  const auto spawn_true = [&] {
    auto child = desktop::process::spawn_command_line("/bin/true", hook_package,
                                                      {{"ZEL_PACKAGE_ROOT", hook_package.string()}},
                                                      "true", "hook", true);
    if (!child)
      fail(child.error().message);
    platform::UniqueFd out = child->take_stdout();
    platform::UniqueFd err = child->take_stderr();
    (void)child->wait();
  };
  hook_round_trip();
  spawn_true();
  const bench::Paired hooks =
      bench::paired({[] {}, hook_round_trip}, {[] {}, spawn_true}, kPairs * 5);
  fmt::print("hook round trip (spawn, output parsed, merged) {:.2f} ms  /bin/true spawned the "
             "same way {:.2f} ms  ratio {:.2f} (goal <= 1.5)\n",
             hooks.ours * 1e3, hooks.theirs * 1e3, hooks.ratio);
  return 0;
}
