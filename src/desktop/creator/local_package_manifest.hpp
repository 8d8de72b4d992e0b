// The package identity of a folder linked as a local package: the path of its own `zel.toml`,
// or, for a folder without one, a generated `local/<slug>` written into a minimal manifest.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "desktop/records/app_error.hpp"

namespace desktop::creator {

// The folder's last component, or "package" when it has none that is UTF-8.
std::string local_package_base_name(std::string_view folder);

// ASCII letters lower-cased and digits kept, every other character a separator; runs of
// separators become one '-', none at either end; "package" when nothing is left.
std::string local_package_slug(std::string_view base_name);

// The four lines of the minimal manifest: `[package]`, then `path`, `name` and `version`
// "0.1.0" as TOML strings, so that no folder name can break the file or add a key.
std::string minimal_manifest_text(std::string_view package_path, std::string_view display_name);

// The folder manifest's package path (the file untouched), or the generated path once the
// minimal manifest is written ("Failed to write zel.toml into '{}': {}. The folder may be
// read-only."). A manifest that cannot be read or parsed is returned as its error.
std::expected<std::string, AppError> ensure_local_package_manifest(std::string_view folder);

} // namespace desktop::creator
