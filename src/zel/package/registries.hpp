// The `[[registries]]` section of a manifest: package registries a package's dependencies may
// be resolved from, besides the configured ones.
#pragma once

#include <expected>
#include <string>
#include <vector>

#include "base/codec/descriptor.hpp"
#include "base/toml/read_error.hpp"
#include "base/toml/toml_value.hpp"

namespace zel::package {

enum class RegistryType { Api, Git };

struct RegistryConfig {
  std::string name; // kept as written, never checked
  std::string url;
  RegistryType type = RegistryType::Api;

  friend bool operator==(const RegistryConfig&, const RegistryConfig&) = default;
};

// A name ("api", "git") or a one-key table naming it.
const base::codec::EnumDesc& describe(base::codec::Tag<RegistryType>);
// Closed: keys other than the three are refused.
const base::codec::RecordDesc& describe(base::codec::Tag<RegistryConfig>);

std::expected<std::vector<RegistryConfig>, base::toml::ReadError>
de_registries_array(const base::toml::TomlValue& value);

} // namespace zel::package
