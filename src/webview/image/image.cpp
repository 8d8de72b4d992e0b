#include "webview/image/image.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstring>

namespace webview {
namespace {

std::string take_message(GError* error, std::string_view fallback) {
  std::string text(fallback);
  if (error != nullptr) {
    text = error->message;
    g_error_free(error);
  }
  return text;
}

std::expected<Image, ImageError> from_pixbuf(GdkPixbuf* pixbuf) {
  GdkPixbuf* rgba = gdk_pixbuf_get_has_alpha(pixbuf) ? GDK_PIXBUF(g_object_ref(pixbuf))
                                                     : gdk_pixbuf_add_alpha(pixbuf, FALSE, 0, 0, 0);
  g_object_unref(pixbuf);
  if (rgba == nullptr)
    return std::unexpected(NotAnImage{"the image could not be converted to RGBA"});
  const int width = gdk_pixbuf_get_width(rgba);
  const int height = gdk_pixbuf_get_height(rgba);
  const int stride = gdk_pixbuf_get_rowstride(rgba);
  const guint8* pixels = gdk_pixbuf_read_pixels(rgba);
  std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * height * 4);
  for (int row = 0; row < height; ++row) {
    std::memcpy(out.data() + static_cast<std::size_t>(row) * width * 4,
                pixels + static_cast<std::size_t>(row) * stride,
                static_cast<std::size_t>(width) * 4);
  }
  g_object_unref(rgba);
  return Image::from_rgba(std::move(out), static_cast<std::uint32_t>(width),
                          static_cast<std::uint32_t>(height));
}

} // namespace

std::string PixelCountMismatch::message() const {
  return "an image of " + std::to_string(width) + "x" + std::to_string(height) + " needs " +
         std::to_string(static_cast<std::size_t>(width) * height * 4) + " RGBA bytes, not " +
         std::to_string(bytes);
}

std::expected<Image, ImageError> Image::from_rgba(std::vector<std::uint8_t> rgba,
                                                  std::uint32_t width, std::uint32_t height) {
  if (width == 0 || height == 0 ||
      rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
    return std::unexpected(PixelCountMismatch{width, height, rgba.size()});
  }
  return Image(std::move(rgba), width, height);
}

std::expected<Image, ImageError> Image::decode(std::span<const std::uint8_t> bytes) {
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  GError* error = nullptr;
  if (!gdk_pixbuf_loader_write(loader, bytes.data(), bytes.size(), &error) ||
      !gdk_pixbuf_loader_close(loader, &error)) {
    // Closing after a failed write only reports the same failure again.
    GError* ignored = nullptr;
    gdk_pixbuf_loader_close(loader, &ignored);
    if (ignored != nullptr)
      g_error_free(ignored);
    g_object_unref(loader);
    return std::unexpected(NotAnImage{take_message(error, "the bytes are not an image")});
  }
  GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
  if (pixbuf == nullptr) {
    g_object_unref(loader);
    return std::unexpected(NotAnImage{"the bytes are not an image"});
  }
  g_object_ref(pixbuf);
  g_object_unref(loader);
  return from_pixbuf(pixbuf);
}

std::expected<Image, ImageError> Image::load(const std::filesystem::path& path) {
  GError* error = nullptr;
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file(path.c_str(), &error);
  if (pixbuf == nullptr)
    return std::unexpected(NotAnImage{take_message(error, "the file is not an image")});
  return from_pixbuf(pixbuf);
}

std::expected<std::vector<std::uint8_t>, ImageError> Image::encode_png() const {
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_data(rgba_.data(), GDK_COLORSPACE_RGB, TRUE, 8,
                                               static_cast<int>(width_), static_cast<int>(height_),
                                               static_cast<int>(width_ * 4), nullptr, nullptr);
  gchar* buffer = nullptr;
  gsize size = 0;
  GError* error = nullptr;
  const bool saved = gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "png", &error, nullptr);
  g_object_unref(pixbuf);
  if (!saved)
    return std::unexpected(
        PngEncodingFailed{take_message(error, "the image could not be encoded as PNG")});
  std::vector<std::uint8_t> out(reinterpret_cast<std::uint8_t*>(buffer),
                                reinterpret_cast<std::uint8_t*>(buffer) + size);
  g_free(buffer);
  return out;
}

} // namespace webview
