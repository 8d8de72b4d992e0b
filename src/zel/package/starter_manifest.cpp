#include "zel/package/starter_manifest.hpp"

#include <fmt/format.h>

#include "base/toml/toml_writer.hpp"

namespace zel::package {

std::string path_segment_from(std::string_view text, std::string_view fallback) {
  std::string segment;
  bool gap = false;
  for (char c : text) {
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      if (gap && !segment.empty())
        segment += '-';
      segment += c;
      gap = false;
    } else {
      gap = true;
    }
  }
  return segment.empty() ? std::string(fallback) : segment;
}

std::string starter_manifest_text(std::string_view name, std::string_view creator) {
  const std::string path = fmt::format("{}/{}", path_segment_from(creator, "creator"),
                                       path_segment_from(name, "my-package"));
  constexpr std::string_view kNotUtf8 = "a folder name is UTF-8 text";
  return fmt::format(
      R"(# The manifest of the Houdini package in this folder. `zel check` reads it as Brackenfold
# does; `zel install`, `zel build` and `zel pack` work from it.

[package]
# The package path "<creator>/<slug>": lower-case letters, digits and '-', one '/'.
path = {}
# The name people see in the package picker.
name = {}
# A semantic version; each release publishes a new one.
version = "0.1.0"
description = "A Houdini package"
license = "MIT"

[compat]
# The Houdini versions the package works with, as a version requirement.
houdini = "^21"
# The platforms of a package that ships compiled files, for example
# platforms = ["linux-x86_64", "windows-x86_64"]. Leave it out for a universal package.

[dependencies]
# Other packages this one needs, by package path and version, for example
# "studio/core-lib" = "1.2.0"
# `zel install` installs them and writes zel.lock. It finds them in the registries named in
# ~/.zel/config.toml, one [[registries]] entry each (see `zel help`), for example
#   [[registries]]
#   name = "studio"
#   url = "https://packages.example.com/v1/registry"
# A [[registries]] list in this file takes the place of that one for this package.

[python_dependencies]
# Python distributions the package needs, for example
# numpy = ">=1.26"
# `zel install` pins them through uv into zel.lock.

[scripts]
# Commands run in this folder, for example
# build = "python3 tools/build.py"

[stage]
# The [scripts] entries `zel build` runs, in order, before a release is packed.
prepack = []
)",
      base::toml::toml_string(path, kNotUtf8), base::toml::toml_string(name, kNotUtf8));
}

} // namespace zel::package
