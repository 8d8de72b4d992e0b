// Loading the effective configuration: the defaults, then the user's
// `<config home>/config.toml`, then `.zel/config.toml` under the project's folder (the
// current one unless a folder is named).
#pragma once

#include <expected>
#include <filesystem>

#include "base/toml/toml_file_error.hpp"
#include "zel/config/config.hpp"
#include "zel/config/overlay.hpp"
#include "zel/package/manifest_error.hpp"

namespace zel::config {

// An absent file is skipped; the first file that cannot be read or read as configuration
// ends the load with its error, and no configuration comes back.
std::expected<Config, base::toml::TomlFileError> load_config();
// The same with `<project_root>/.zel/config.toml` as the project's file.
std::expected<Config, base::toml::TomlFileError>
load_config_for(const std::filesystem::path& project_root);

// One file: `Io` "read TOML file" when its UTF-8 text cannot be had, else as
// `parse_config_overlay`.
std::expected<ConfigOverlay, base::toml::TomlFileError>
read_config_overlay(const std::filesystem::path& path);

} // namespace zel::config
