#include "desktop/projects/images/image_fit.hpp"

#include "desktop/projects/images/image_library.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>

#include <fmt/format.h>
#include <vips/vips.h>

namespace desktop::projects::images {
namespace {

void start_vips() {
  static std::once_flag once;
  std::call_once(once, [] {
    in_image_library([] {
      if (VIPS_INIT("brackenfold") != 0)
        vips_error_clear();
      // One command's image at a time is small work; the library's own thread pool and
      // operation cache would only hold memory between uploads.
      vips_cache_set_max(0);
    });
  });
}

struct ImageUnref {
  void operator()(VipsImage* image) const {
    in_image_library([image] { g_object_unref(image); });
  }
};
using Image = std::unique_ptr<VipsImage, ImageUnref>;

// The library's message for the call that just failed, and the slate cleaned for the next.
std::string take_vips_error() {
  std::string text = vips_error_buffer();
  vips_error_clear();
  while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
    text.pop_back();
  return text.empty() ? "unknown image library error" : text;
}

ImageError error(ImageError::Kind kind) {
  return ImageError{kind, take_vips_error()};
}

// The loader of the stated format only: content of another format does not decode. The
// buffer must outlive the image. `shrink` asks JPEG and WebP decoders to decode smaller.
Image load(std::string_view bytes, ImageFormat format, int shrink = 1) {
  VipsImage* out = nullptr;
  void* data = const_cast<char*>(bytes.data());
  const int failed = in_image_library([&] {
    switch (format) {
    case ImageFormat::Jpeg:
      return vips_jpegload_buffer(data, bytes.size(), &out, "shrink", shrink, "autorotate", FALSE,
                                  "fail_on", VIPS_FAIL_ON_ERROR, "access", VIPS_ACCESS_SEQUENTIAL,
                                  nullptr);
    case ImageFormat::Png:
      return vips_pngload_buffer(data, bytes.size(), &out, "fail_on", VIPS_FAIL_ON_ERROR, "access",
                                 VIPS_ACCESS_SEQUENTIAL, nullptr);
    case ImageFormat::WebP:
      return vips_webpload_buffer(data, bytes.size(), &out, "scale", 1.0 / shrink, "fail_on",
                                  VIPS_FAIL_ON_ERROR, "access", VIPS_ACCESS_SEQUENTIAL, nullptr);
    }
    return -1;
  });
  return Image(failed == 0 ? out : nullptr);
}

std::uint64_t decoded_bytes(VipsImage* image) {
  return static_cast<std::uint64_t>(vips_image_get_width(image)) *
         static_cast<std::uint64_t>(vips_image_get_height(image)) *
         static_cast<std::uint64_t>(vips_image_get_bands(image)) *
         static_cast<std::uint64_t>(vips_format_sizeof(vips_image_get_format(image)));
}

std::expected<std::string, ImageError> encode(VipsImage* image, ImageFormat format) {
  void* buffer = nullptr;
  std::size_t length = 0;
  const int failed = in_image_library([&] {
    switch (format) {
    case ImageFormat::Jpeg:
      return vips_jpegsave_buffer(image, &buffer, &length, "Q", 75, "strip", TRUE, nullptr);
    case ImageFormat::Png:
      return vips_pngsave_buffer(image, &buffer, &length, "strip", TRUE, nullptr);
    case ImageFormat::WebP:
      return vips_webpsave_buffer(image, &buffer, &length, "lossless", TRUE, "strip", TRUE,
                                  nullptr);
    }
    return -1;
  });
  if (failed != 0)
    return std::unexpected(error(ImageError::Kind::Encode));
  std::string out(static_cast<const char*>(buffer), length);
  in_image_library([buffer] { g_free(buffer); });
  return out;
}

// Header checks: the format's own loader accepts it, and its pixels fit the memory limit.
std::expected<Size, ImageError> checked_header(std::string_view bytes, ImageFormat format) {
  start_vips();
  Image image = load(bytes, format);
  if (!image)
    return std::unexpected(error(ImageError::Kind::Decode));
  if (decoded_bytes(image.get()) > kMaxDecodedBytes)
    return std::unexpected(ImageError{
        ImageError::Kind::Decode,
        fmt::format("image of {}x{} pixels needs more than the {} bytes a decoded image may take",
                    vips_image_get_width(image.get()), vips_image_get_height(image.get()),
                    kMaxDecodedBytes)});
  return Size{vips_image_get_width(image.get()), vips_image_get_height(image.get())};
}

// The decoder's own shrink by a power of two (JPEG: 1, 2, 4 or 8), leaving at least half of
// the reduction to the Lanczos3 filter so that the result stays sharp.
int load_shrink(Size image, Size target, ImageFormat format) {
  if (format == ImageFormat::Png)
    return 1;
  const double factor = std::min(static_cast<double>(image.width) / target.width,
                                 static_cast<double>(image.height) / target.height);
  int shrink = 1;
  while (shrink < 8 && shrink * 2 <= factor / 2)
    shrink *= 2;
  return shrink;
}

} // namespace

Size fitted_size(Size image, Size box) {
  if (image.width <= box.width && image.height <= box.height)
    return image;
  const double scale = std::min(static_cast<double>(box.width) / image.width,
                                static_cast<double>(box.height) / image.height);
  const auto side = [scale](int length) {
    return std::max(1, static_cast<int>(std::round(length * scale)));
  };
  return Size{side(image.width), side(image.height)};
}

std::expected<Size, ImageError> image_size(std::string_view bytes, ImageFormat format) {
  return checked_header(bytes, format);
}

std::expected<std::string, ImageError> fit_image(std::string_view bytes, ImageFormat format,
                                                 Size box) {
  auto size = checked_header(bytes, format);
  if (!size)
    return std::unexpected(std::move(size.error()));
  const Size target = fitted_size(*size, box);
  if (target == *size) {
    // Uploaded as given; decoding every pixel is the check that it is an image at all.
    Image image = load(bytes, format);
    double average = 0;
    if (!image || in_image_library([&] { return vips_avg(image.get(), &average, nullptr); }) != 0)
      return std::unexpected(error(ImageError::Kind::Decode));
    return std::string(bytes);
  }

  const int shrink = load_shrink(*size, target, format);
  Image loaded = load(bytes, format, shrink);
  if (!loaded)
    return std::unexpected(error(ImageError::Kind::Decode));
  const double hscale = static_cast<double>(target.width) / vips_image_get_width(loaded.get());
  const double vscale = static_cast<double>(target.height) / vips_image_get_height(loaded.get());
  VipsImage* resized = nullptr;
  if (in_image_library([&] {
        return vips_resize(loaded.get(), &resized, hscale, "vscale", vscale, "kernel",
                           VIPS_KERNEL_LANCZOS3, nullptr);
      }) != 0)
    return std::unexpected(error(ImageError::Kind::Decode));
  Image shrunk(resized);
  // Rounding inside the resampler may miss the exact size by a pixel: cut or pad to it.
  if (vips_image_get_width(shrunk.get()) != target.width ||
      vips_image_get_height(shrunk.get()) != target.height) {
    VipsImage* exact = nullptr;
    if (in_image_library([&] {
          return vips_gravity(shrunk.get(), &exact, VIPS_COMPASS_DIRECTION_NORTH_WEST, target.width,
                              target.height, "extend", VIPS_EXTEND_COPY, nullptr);
        }) != 0)
      return std::unexpected(error(ImageError::Kind::Decode));
    shrunk.reset(exact);
  }
  // The pixels are decoded only now, into the small shrunk image: a damaged file fails here,
  // and what the encoder meets afterwards is its own failure.
  VipsImage* in_memory = in_image_library([&] { return vips_image_copy_memory(shrunk.get()); });
  if (in_memory == nullptr)
    return std::unexpected(error(ImageError::Kind::Decode));
  Image decoded(in_memory);
  return encode(decoded.get(), format);
}

} // namespace desktop::projects::images
