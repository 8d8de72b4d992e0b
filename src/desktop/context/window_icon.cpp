#include "desktop/context/window_icon.hpp"

#include <array>
#include <cstdint>

namespace desktop::context {
namespace {

constexpr int kSide = 32;
constexpr int kRadius = 6;

// 5 x 7 glyphs, one row per byte, the high five bits of the low byte left to right.
constexpr std::array<std::uint8_t, 7> kGlyphB{0b11110, 0b10001, 0b10001, 0b11110,
                                              0b10001, 0b10001, 0b11110};
constexpr std::array<std::uint8_t, 7> kGlyphF{0b11111, 0b10000, 0b10000, 0b11110,
                                              0b10000, 0b10000, 0b10000};

constexpr bool inside_rounded_square(int x, int y) {
  const int cx = x < kRadius ? kRadius : (x >= kSide - kRadius ? kSide - kRadius - 1 : x);
  const int cy = y < kRadius ? kRadius : (y >= kSide - kRadius ? kSide - kRadius - 1 : y);
  const int dx = x - cx;
  const int dy = y - cy;
  return dx * dx + dy * dy <= kRadius * kRadius;
}

constexpr bool glyph_pixel(const std::array<std::uint8_t, 7>& glyph, int left, int top, int x,
                           int y) {
  const int gx = (x - left) / 2;
  const int gy = (y - top) / 2;
  if (x < left || y < top || gx >= 5 || gy >= 7)
    return false;
  return (glyph[static_cast<std::size_t>(gy)] >> (4 - gx)) & 1;
}

constexpr std::array<std::uint8_t, kSide * kSide * 4> make_icon() {
  std::array<std::uint8_t, kSide * kSide * 4> rgba{};
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      std::uint8_t r = 0x17, g = 0x17, b = 0x17, a = 0xff;
      if (!inside_rounded_square(x, y)) {
        r = g = b = a = 0;
      } else if (glyph_pixel(kGlyphB, 5, 9, x, y)) {
        r = g = b = 0xff;
      } else if (glyph_pixel(kGlyphF, 17, 9, x, y)) {
        r = 0x30, g = 0xbb, b = 0x8b;
      }
      const auto i = static_cast<std::size_t>((y * kSide + x) * 4);
      rgba[i] = r, rgba[i + 1] = g, rgba[i + 2] = b, rgba[i + 3] = a;
    }
  }
  return rgba;
}

constexpr auto kIcon = make_icon();

} // namespace

webview::RgbaImage default_window_icon() {
  return {kIcon, kSide, kSide};
}

} // namespace desktop::context
