// An RGBA image held by the native side: decoded from PNG, JPEG and the other formats the
// system's image loaders know, or made from raw pixels; and PNG encoding for icons that the
// desktop takes as files.
#pragma once

#include "base/error/error_family.hpp"
#include "webview/resources/resource_table.hpp"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace webview {

// Raw pixels whose count does not fit the size given.
struct PixelCountMismatch {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::size_t bytes = 0;
  std::string message() const;
};

// Bytes or a file that no image loader reads, with the loader's words.
struct NotAnImage {
  std::string detail;
  std::string message() const { return detail; }
};

// The PNG encoder refused the pixels.
struct PngEncodingFailed {
  std::string detail;
  std::string message() const { return detail; }
};

using ImageError = base::ErrorFamily<PixelCountMismatch, NotAnImage, PngEncodingFailed>;

class Image final : public Resource {
public:
  // Fails when the byte count is not width x height x 4.
  static std::expected<Image, ImageError> from_rgba(std::vector<std::uint8_t> rgba,
                                                    std::uint32_t width, std::uint32_t height);
  static std::expected<Image, ImageError> decode(std::span<const std::uint8_t> bytes);
  static std::expected<Image, ImageError> load(const std::filesystem::path& path);

  std::uint32_t width() const { return width_; }
  std::uint32_t height() const { return height_; }
  // Rows top to bottom, four bytes per pixel, not premultiplied.
  const std::vector<std::uint8_t>& rgba() const { return rgba_; }

  std::expected<std::vector<std::uint8_t>, ImageError> encode_png() const;

private:
  Image(std::vector<std::uint8_t> rgba, std::uint32_t width, std::uint32_t height)
      : rgba_(std::move(rgba)), width_(width), height_(height) {}
  std::vector<std::uint8_t> rgba_;
  std::uint32_t width_ = 0;
  std::uint32_t height_ = 0;
};

} // namespace webview
