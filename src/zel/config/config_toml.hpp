// The written form of a whole configuration: every section and default spelled out, in the
// order and layout that `config.toml` is saved in.
#pragma once

#include <expected>
#include <string>

#include "zel/config/config.hpp"

namespace zel::config {

// A path of the configuration has no Unicode form, so it cannot be written as TOML text.
struct PathNotUtf8 {
  std::string message() const { return "path contains invalid UTF-8 characters"; }
};

// The document's text.
std::expected<std::string, PathNotUtf8> config_to_toml(const Config& config);

} // namespace zel::config
