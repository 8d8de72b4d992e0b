// An RGBA image held by the native side: decoded from PNG, JPEG and the other formats the
// system's image loaders know, or made from raw pixels; and PNG encoding for icons that the
// desktop takes as files.
#pragma once

#include "webview/resources/resource_table.hpp"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace webview {

class Image final : public Resource {
public:
  // Fails when the byte count is not width x height x 4.
  static std::expected<Image, std::string> from_rgba(std::vector<std::uint8_t> rgba,
                                                     std::uint32_t width, std::uint32_t height);
  static std::expected<Image, std::string> decode(std::span<const std::uint8_t> bytes);
  static std::expected<Image, std::string> load(const std::filesystem::path& path);

  std::uint32_t width() const { return width_; }
  std::uint32_t height() const { return height_; }
  // Rows top to bottom, four bytes per pixel, not premultiplied.
  const std::vector<std::uint8_t>& rgba() const { return rgba_; }

  std::expected<std::vector<std::uint8_t>, std::string> encode_png() const;

private:
  Image(std::vector<std::uint8_t> rgba, std::uint32_t width, std::uint32_t height)
      : rgba_(std::move(rgba)), width_(width), height_(height) {}
  std::vector<std::uint8_t> rgba_;
  std::uint32_t width_ = 0;
  std::uint32_t height_ = 0;
};

} // namespace webview
