// The package manager's configuration and registries as one operation builds them: read
// afresh from ~/.zel/config.toml, with the cloud service's own registry always among them
// (written into the user's file the first time it is missing).
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "zel/config/config.hpp"
#include "zel/core/registry/registry_set.hpp"

namespace desktop::packages {

// Log target of the package commands and their builders.
inline constexpr std::string_view kZelTarget = "brackenfold_desktop_lib::commands::zel";

// The configuration name of the cloud registry, and the name it gets when a user registry
// already carries that name.
inline constexpr std::string_view kDefaultRegistryName = "brackenfold";
inline constexpr std::string_view kRenamedDefaultRegistryName = "brackenfold-default";

// Why a builder failed, as the text its callers put into their own error.
struct PackageBuilderError {
  std::string text;
  std::string message() const { return text; }
};

// Registry URLs compare after trimming white space, dropping trailing "/" and lower-casing
// ASCII letters.
std::string normalize_registry_url(std::string_view url);

// The configuration with the cloud registry present: "Failed to load ZEL config: {}" when the
// files cannot be read. A missing cloud registry is appended (renamed when its name is taken)
// and the whole configuration saved; a failed save is only logged.
std::expected<::zel::config::Config, PackageBuilderError> load_package_config();

// The signed-in account's access token as stored; none when signed out or unreadable.
std::optional<std::string> stored_access_token();

// One registry client per configured registry, in order: "Invalid registry configuration: {}"
// when one cannot be built, or the configuration's own failure.
std::expected<::zel::core::RegistrySet, PackageBuilderError> open_registry_set();

} // namespace desktop::packages
