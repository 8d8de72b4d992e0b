// UTF-8 text from arbitrary bytes, each maximal invalid sequence replaced by U+FFFD.
#pragma once

#include <string>
#include <string_view>

namespace zel::core {

std::string utf8_lossy(std::string_view bytes);

} // namespace zel::core
