// The tray icon's picture, embedded in the program: a 32 x 32 RGBA PNG of 1136 bytes.
#pragma once

#include <cstdint>
#include <span>

namespace desktop::shell {

std::span<const std::uint8_t> tray_icon_png();

} // namespace desktop::shell
