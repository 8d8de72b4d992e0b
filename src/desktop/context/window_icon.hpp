// The default window icon: a 32 x 32 RGBA image (rows top to bottom), the product's monogram
// on a near-black rounded square.
#pragma once

#include "webview/app/config.hpp"

namespace desktop::context {

webview::RgbaImage default_window_icon();

} // namespace desktop::context
