// Saving a configuration: the whole written form, put in place by an atomic replace so that
// a reader sees the old file or the new one, never a part.
#pragma once

#include <expected>
#include <filesystem>
#include <string>

#include "base/toml/toml_file_error.hpp"
#include "zel/config/config.hpp"
#include "zel/package/manifest_error.hpp"

namespace zel::config {

// Creates the target's folder when missing ("create config parent directory"), writes every
// field (`Serialize` for a path with no Unicode form) and replaces the target.
std::expected<void, base::toml::TomlFileError> save_config_to(const Config& config,
                                                              const std::filesystem::path& target);

// To `<config home>/config.toml`, whatever layer each value came from.
std::expected<void, base::toml::TomlFileError> save_user_config(const Config& config);

// Writes the bytes beside the target and renames them over it. Failures are `Io` on the
// target path: "stage" for the write, "commit" for the rename; the target is then untouched.
// Creates no folders.
std::expected<void, base::toml::TomlFileError>
atomic_replace_file(const std::filesystem::path& target, std::string bytes);

} // namespace zel::config
