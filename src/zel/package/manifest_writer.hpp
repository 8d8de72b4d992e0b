// Writing a manifest back as the text of a `zel.toml`: every section as its own tables, keys in
// a fixed order, absent and empty values left out, so that the text reads back the same.
#pragma once

#include <string>

#include "zel/package/manifest.hpp"

namespace zel::package {

// Never fails: every value of a manifest has a TOML form.
std::string manifest_to_toml(const PackageManifest& manifest);

} // namespace zel::package
