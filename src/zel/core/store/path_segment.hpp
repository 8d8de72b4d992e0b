// The check every name and version from a registry or a downloaded manifest passes before it
// becomes part of a folder name on disk (`<slug>@<version>`, fetch labels).
#pragma once

#include <string_view>

namespace zel::core {

// Not empty, no '/', '\' or NUL, and no "..": the text stays one folder name inside its
// parent, whatever is put around it.
bool is_safe_path_segment(std::string_view text);

} // namespace zel::core
