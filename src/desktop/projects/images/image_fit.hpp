// Fitting a project image into its box with libvips: decoded in the format its name states,
// shrunk (never enlarged) to the largest size of the same aspect that fits, with Lanczos3,
// and encoded again in that format (JPEG quality 75, PNG defaults, lossless WebP), without
// the input's metadata.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "desktop/projects/images/image_format.hpp"

namespace desktop::projects::images {

// Decoded pixels may take at most this much memory; checked from the header before any pixel
// is decoded.
inline constexpr std::uint64_t kMaxDecodedBytes = 536'870'912;

struct Size {
  int width = 0;
  int height = 0;
  bool operator==(const Size&) const = default;
};

// The size an image of `image` gets in `box`: unchanged when it fits; else scaled by the
// smaller of the two ratios, each side rounded half away from zero and at least 1.
Size fitted_size(Size image, Size box);

struct ImageError {
  enum class Kind { Decode, Encode };
  Kind kind;
  std::string detail; // the image library's description
};

// The bytes to upload: the input unchanged when the image fits the box (decoded all the same,
// as a check), else the shrunk image encoded in the same format.
std::expected<std::string, ImageError> fit_image(std::string_view bytes, ImageFormat format,
                                                 Size box);

// Width and height from the header alone, for tests and callers that only look.
std::expected<Size, ImageError> image_size(std::string_view bytes, ImageFormat format);

} // namespace desktop::projects::images
