// The written form of a whole configuration: every section and default spelled out, in the
// order and layout that `config.toml` is saved in.
#pragma once

#include <expected>
#include <string>

#include "zel/config/config.hpp"

namespace zel::config {

// The document's text, or the writer's error ("path contains invalid UTF-8 characters"
// for a path with no Unicode form).
std::expected<std::string, std::string> config_to_toml(const Config& config);

} // namespace zel::config
