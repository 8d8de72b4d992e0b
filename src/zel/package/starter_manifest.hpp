// The annotated starter `zel.toml` that `zel init` writes into a new package folder: every
// section a creator fills in, with a comment saying what goes there, named after the folder.
#pragma once

#include <string>
#include <string_view>

namespace zel::package {

// A path segment made of `text`: lower-case ASCII letters and digits kept, every other run of
// characters one '-', none at either end; `fallback` when nothing is left.
std::string path_segment_from(std::string_view text, std::string_view fallback);

// The manifest text for a package named `name` (the folder's name) by `creator`; the package
// path is made of the two as path segments.
std::string starter_manifest_text(std::string_view name, std::string_view creator);

} // namespace zel::package
