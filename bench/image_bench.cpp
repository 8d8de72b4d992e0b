// Fitting a large photo into the banner box: an 8000x8000 JPEG shrunk to 500x500 and encoded at
// quality 75 by the upload's own pipeline, beside `vipsthumbnail` doing the same from the same
// file with the same size and quality (goal: within 1.1x), and beside the library's own
// thumbnail call in this process (the floor without a process start).
#include <benchmark/benchmark.h>
#include <fmt/core.h>
#include <unistd.h>
#include <vips/vips.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "desktop/projects/images/image_fit.hpp"

namespace {

using namespace desktop::projects::images;

const std::filesystem::path& work_dir() {
  static const std::filesystem::path dir = [] {
    auto root =
        std::filesystem::temp_directory_path() / fmt::format("bf-image-bench-{}", ::getpid());
    std::filesystem::create_directories(root);
    static const auto* const cleanup = new std::filesystem::path(root);
    std::atexit([] { std::filesystem::remove_all(*cleanup); });
    return root;
  }();
  return dir;
}

// A photo-like 8000x8000 JPEG (smooth gradients and noise), made once.
const std::string& large_jpeg() {
  static const std::string bytes = [] {
    if (VIPS_INIT("image_bench") != 0)
      std::abort();
    VipsImage* x = nullptr;
    VipsImage* noise = nullptr;
    VipsImage* sum = nullptr;
    VipsImage* bands = nullptr;
    VipsImage* typed = nullptr;
    vips_xyz(&x, 8000, 8000, nullptr);
    vips_gaussnoise(&noise, 8000, 8000, "sigma", 20.0, "mean", 0.0, nullptr);
    VipsImage* xs = nullptr;
    vips_extract_band(x, &xs, 0, nullptr);
    VipsImage* scaled = nullptr;
    vips_linear1(xs, &scaled, 255.0 / 8000, 0.0, nullptr);
    vips_add(scaled, noise, &sum, nullptr);
    VipsImage* parts[3] = {sum, sum, sum};
    vips_bandjoin(parts, &bands, 3, nullptr);
    vips_cast(bands, &typed, VIPS_FORMAT_UCHAR, nullptr);
    void* buffer = nullptr;
    std::size_t length = 0;
    if (vips_jpegsave_buffer(typed, &buffer, &length, "Q", 90, nullptr) != 0)
      std::abort();
    std::string out(static_cast<const char*>(buffer), length);
    g_free(buffer);
    for (VipsImage* image : {x, noise, sum, bands, typed, xs, scaled})
      g_object_unref(image);
    std::ofstream(work_dir() / "large.jpg", std::ios::binary) << out;
    return out;
  }();
  return bytes;
}

void BM_FitImageToBanner(benchmark::State& state) {
  const std::string& jpeg = large_jpeg();
  for (auto _ : state) {
    auto fitted = fit_image(jpeg, ImageFormat::Jpeg, Size{800, 500});
    if (!fitted)
      state.SkipWithError(fitted.error().detail.c_str());
    benchmark::DoNotOptimize(fitted);
  }
}
BENCHMARK(BM_FitImageToBanner)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Vipsthumbnail(benchmark::State& state) {
  (void)large_jpeg();
  const std::string command =
      fmt::format("vipsthumbnail '{}' --size 500x500 -o '{}[Q=75,strip]' 2>/dev/null",
                  (work_dir() / "large.jpg").string(), (work_dir() / "thumb.jpg").string());
  if (std::system("command -v vipsthumbnail >/dev/null") != 0) {
    state.SkipWithError("vipsthumbnail is not installed (Debian package libvips-tools)");
    return;
  }
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0)
      state.SkipWithError("vipsthumbnail failed");
  }
}
BENCHMARK(BM_Vipsthumbnail)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LibraryThumbnailInProcess(benchmark::State& state) {
  const std::string& jpeg = large_jpeg();
  for (auto _ : state) {
    VipsImage* thumb = nullptr;
    if (vips_thumbnail_buffer(const_cast<char*>(jpeg.data()), jpeg.size(), &thumb, 500, "height",
                              500, nullptr) != 0)
      std::abort();
    void* buffer = nullptr;
    std::size_t length = 0;
    vips_jpegsave_buffer(thumb, &buffer, &length, "Q", 75, "strip", TRUE, nullptr);
    g_free(buffer);
    g_object_unref(thumb);
  }
}
BENCHMARK(BM_LibraryThumbnailInProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
