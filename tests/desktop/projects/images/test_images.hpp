// Pictures made on the spot for the image tests: a plain image of a size in a format, through
// the same image library the program uses, and a PNG padded with text chunks to an exact size.
#pragma once

#include <vips/vips.h>
#include <zlib.h>

#include <cstdint>
#include <string>

#include "desktop/projects/images/image_format.hpp"
#include "desktop/projects/images/image_library.hpp"

namespace desktop::projects::images::testing {

inline std::string make_image(int width, int height, ImageFormat format) {
  return in_image_library([&] {
    static const bool started = VIPS_INIT("test") == 0;
    (void)started;
    VipsImage* black = nullptr;
    VipsImage* image = nullptr;
    vips_black(&black, width, height, "bands", 3, nullptr);
    vips_linear1(black, &image, 1.0, 90.0, nullptr); // a grey, so encoders have pixels to keep
    g_object_unref(black);
    VipsImage* typed = nullptr;
    vips_cast(image, &typed, VIPS_FORMAT_UCHAR, nullptr);
    g_object_unref(image);
    void* buffer = nullptr;
    std::size_t length = 0;
    switch (format) {
    case ImageFormat::Jpeg: vips_jpegsave_buffer(typed, &buffer, &length, nullptr); break;
    case ImageFormat::Png: vips_pngsave_buffer(typed, &buffer, &length, nullptr); break;
    case ImageFormat::WebP: vips_webpsave_buffer(typed, &buffer, &length, nullptr); break;
    }
    g_object_unref(typed);
    std::string out(static_cast<const char*>(buffer), length);
    g_free(buffer);
    return out;
  });
}

inline void append_u32(std::string& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out += static_cast<char>((value >> shift) & 0xff);
}

// `png` with tEXt chunks before its last chunk (IEND) so that it is exactly `size` bytes.
inline std::string padded_png(std::string png, std::size_t size) {
  const std::string iend = png.substr(png.size() - 12);
  png.resize(png.size() - 12);
  constexpr std::size_t kChunkOverhead = 12; // length, type, CRC
  while (png.size() + iend.size() < size) {
    const std::size_t room = size - png.size() - iend.size();
    std::size_t data_size = std::min<std::size_t>(room - kChunkOverhead, 60'000);
    // A chunk never leaves a remainder too small for the next one's overhead.
    if (room - kChunkOverhead - data_size != 0 && room - kChunkOverhead - data_size < 16)
      data_size -= 16;
    std::string chunk = "tEXt";
    chunk += "pad";
    chunk += '\0';
    chunk += std::string(data_size - 4, 'x');
    append_u32(png, static_cast<std::uint32_t>(data_size));
    png += chunk;
    append_u32(png,
               static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(chunk.data()),
                                                static_cast<uInt>(chunk.size()))));
  }
  return png + iend;
}

} // namespace desktop::projects::images::testing
