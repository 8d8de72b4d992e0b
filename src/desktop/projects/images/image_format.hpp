// The image formats a project image may have, told by the file name's extension alone, and the
// `data:` URL that hands an image's bytes to a page.
#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "desktop/records/app_error.hpp"

namespace desktop::projects::images {

enum class ImageFormat { Jpeg, Png, WebP };

struct ImageType {
  std::string_view mime_type; // "image/jpeg", "image/png" or "image/webp"
  ImageFormat format;
};

// The type of a path or bare file name by the extension of its last component ("jpg", "jpeg",
// "png", "webp", in any case). Anything else, no extension included, is a validation_error
// "Unsupported image format. Use JPEG, PNG, or WebP.".
std::expected<ImageType, AppError> image_mime_type_for_path(std::string_view path);

// The format the first bytes of a file show (its signature), whatever its name says; none for
// anything else. Twelve bytes are enough to tell.
inline constexpr std::size_t kImageSignatureBytes = 12;
std::optional<ImageFormat> sniff_image_format(std::string_view head);

// "data:{mime};base64,{bytes in padded standard Base64}".
std::string data_url(std::string_view mime_type, std::string_view bytes);

} // namespace desktop::projects::images
