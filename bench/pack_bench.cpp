// Packing a package of 5,000 files and 200 MB (half of them incompressible, half text that
// deflates well) into its archive with the SHA-256 of the result, beside `zip -r -6 -X` of the
// same folder, on two cores idle and under a busy loop per core: wall time and CPU (every
// thread of ours, zip's process) of ours / zip's, medians of the pairs.
//   pack_bench [DATA_DIR]   (default /tmp/bf-pack-bench; built when missing, removed
//                            afterwards unless BF_BENCH_KEEP is set)
//   pack_bench --once PACKAGE_DIR OUT_DIR   one pack alone, to profile (perf stat, perf record)
#include "zel/core/pack/packer.hpp"

#include "pack_data.hpp"
#include "package_host.hpp"
#include "two_cores.hpp"

namespace fs = std::filesystem;
using bench::quoted;
using bench::run;

namespace {

constexpr int kPairs = 5;

} // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string_view(argv[1]) == "--once") {
    auto packed = zel::core::pack_package(argv[2], "bench/pack", "1.0.0", argv[3], std::nullopt,
                                          std::nullopt, {}, {{}, "pack"});
    return packed ? 0 : 1;
  }
  const fs::path data = argc > 1 ? fs::path(argv[1]) : fs::path("/tmp/bf-pack-bench");
  const fs::path package = data / "pkg";
  if (!fs::exists(package / "zel.toml"))
    bench::make_pack_data(package);
  const fs::path ours_out = data / "ours";
  const fs::path theirs_zip = data / "theirs.zip";

  const auto ours = [&] {
    auto packed = zel::core::pack_package(package, "bench/pack", "1.0.0", ours_out, std::nullopt,
                                          std::nullopt, {}, {{}, "pack"});
    if (!packed) {
      fmt::print(stderr, "pack failed: {}\n", packed.error().message());
      std::exit(1);
    }
  };
  const auto theirs = [&] {
    run("cd " + quoted(package) + " && zip -q -r -6 -X " + quoted(theirs_zip) + " .");
  };
  // Each run starts with nothing left to write back from the one before, whose 110 MB would
  // otherwise hold up the writes of the next (zip's above all, which rewrites each entry's
  // header once its data is out).
  const auto clear_ours = [&] {
    fs::remove_all(ours_out);
    run("sync");
  };
  const auto clear_theirs = [&] {
    fs::remove(theirs_zip);
    run("sync");
  };
  clear_ours();
  ours();
  clear_theirs();
  theirs();
  fmt::print("packing {} files, {:.0f} MB; medians of {} pairs\n", bench::kPackFiles,
             bench::kPackFiles * bench::kPackFileBytes / 1e6, kPairs);
  bench::print_idle_and_busy(
      "zel pack", bench::idle_and_busy({clear_ours, ours}, {clear_theirs, theirs}, kPairs));
  fmt::print("archive sizes: ours {:.1f} MB  zip {:.1f} MB\n",
             fs::file_size(ours_out / "bench-pack-1.0.0.zip") / 1e6,
             fs::file_size(theirs_zip) / 1e6);
  clear_ours();
  clear_theirs();
  if (std::getenv("BF_BENCH_KEEP") == nullptr)
    fs::remove_all(data);
  return 0;
}
