// Small rules several command groups share: reserved hook script names, the "personal"
// pseudo-organization, the desktop's package path check, detail suffixes and the file type of
// a downloaded project image.
#pragma once

#include "zel/package/package_path.hpp"

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace desktop::api {

// Names beginning with "bf_" (byte for byte) are reserved for package hooks.
bool is_hook_script_name(std::string_view name);

// None for an absent or empty slug and for exactly "personal"; the slug otherwise.
std::optional<std::string> non_personal_org(std::optional<std::string> slug);

// The package path check of the manifest commands and readers.
std::expected<zel::package::PackagePath, zel::package::PackagePathError>
parse_package_path_owned(std::string text);

// ": {detail}" when there is a detail.
std::optional<std::string> detail_suffix(const std::optional<std::string>& detail);

// "jpg", "png" or "webp" from the text after the last '.' of the URL without its query; none
// for anything else.
std::optional<std::string> image_extension_from_url(std::string_view url);

} // namespace desktop::api
