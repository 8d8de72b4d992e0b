#include "zel/package/registries.hpp"

#include "base/codec/codec.hpp"
#include "base/toml/toml_source.hpp"

namespace zel::package {

namespace codec = base::codec;

const codec::EnumDesc& describe(codec::Tag<RegistryType>) {
  static const codec::EnumDesc desc = codec::enumeration<RegistryType>(
      "RegistryType", {{RegistryType::Api, "api"}, {RegistryType::Git, "git"}},
      "zel_package::manifest");
  return desc;
}

const codec::RecordDesc& describe(codec::Tag<RegistryConfig>) {
  static const codec::RecordDesc desc =
      codec::record<RegistryConfig>("RegistryConfig",
                                    {
                                        codec::field<&RegistryConfig::name>("name"),
                                        codec::field<&RegistryConfig::url>("url"),
                                        codec::field<&RegistryConfig::type>("type"),
                                    },
                                    "zel_package::manifest")
          .rejecting_unknown_keys();
  return desc;
}

std::expected<std::vector<RegistryConfig>, base::toml::ReadError>
de_registries_array(const base::toml::TomlValue& value) {
  return base::toml::read_toml<std::vector<RegistryConfig>>(value);
}

} // namespace zel::package
