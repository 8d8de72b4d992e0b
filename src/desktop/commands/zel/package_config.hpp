// The package manager's configuration as the desktop uses it for one operation: always with
// the cloud service's own registry among the registries, and the registry set built from it.
#pragma once

#include <expected>
#include <string>

#include "zel/config/config.hpp"
#include "zel/core/registry/registry_set.hpp"

namespace desktop::commands {

// ~/.zel/config.toml over the defaults. When no registry is the cloud service's (URLs
// compared trimmed, without trailing "/", ignoring ASCII case), an api registry "brackenfold"
// (or "brackenfold-default" when that name is taken) is appended and the file saved; a failed
// save only logs. Failure: "Failed to load ZEL config: {}".
std::expected<zel::config::Config, std::string> load_package_config();

// The registries of load_package_config in order, with the stored access token. Failure: the
// configuration's text or "Invalid registry configuration: {}".
std::expected<zel::core::RegistrySet, std::string> open_registry_set();

} // namespace desktop::commands
