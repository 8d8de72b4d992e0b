#include "zel/package/env_value.hpp"

#include "base/codec/codec.hpp"
#include "base/toml/buffered_read.hpp"
#include "zel/package/section_read.hpp"

namespace zel::package {

namespace codec = base::codec;

namespace {

constexpr std::string_view kModule = "zel_package::manifest";

} // namespace

const codec::EnumDesc& describe(codec::Tag<OsKey>) {
  static const codec::EnumDesc desc = [] {
    auto d = codec::enumeration<OsKey>(
        "OsKey", {{OsKey::Linux, "linux"}, {OsKey::Macos, "macos"}, {OsKey::Windows, "windows"}},
        kModule);
    d.string_only = true;
    return d;
  }();
  return desc;
}

const codec::EnumDesc& describe(codec::Tag<InstallSource>) {
  static const codec::EnumDesc desc = [] {
    auto d = codec::enumeration<InstallSource>(
        "InstallSource", {{InstallSource::Dev, "dev"}, {InstallSource::Registry, "registry"}},
        kModule);
    d.string_only = true;
    return d;
  }();
  return desc;
}

const codec::RecordDesc& describe(codec::Tag<Condition>) {
  static const codec::RecordDesc desc =
      codec::record<Condition>(
          "Condition",
          {
              houdini_requirement_field<&Condition::houdini>().omit_when_none(),
              codec::field<&Condition::os>("os").defaulted().omit_when_none(),
              codec::field<&Condition::python>("python").defaulted().omit_when_none(),
              codec::field<&Condition::install_source>("install_source")
                  .defaulted()
                  .omit_when_none(),
          },
          kModule)
          .rejecting_unknown_keys();
  return desc;
}

const codec::RecordDesc& describe(codec::Tag<EnvValueBranch>) {
  static const codec::RecordDesc desc =
      codec::record<EnvValueBranch>("EnvValueBranch",
                                    {
                                        codec::field<&EnvValueBranch::when>("when").defaulted(),
                                        codec::field<&EnvValueBranch::set>("set"),
                                    },
                                    kModule);
  return desc;
}

bool read_env_value(codec::Source& source, EnvValue& out) {
  return base::toml::read_untagged(source, "EnvValue", base::toml::string_alternative(out.value),
                                   [&](codec::Source& s) {
                                     EnvValue::Branches branches;
                                     if (!codec::read_into(s, branches))
                                       return false;
                                     out.value = std::move(branches);
                                     return true;
                                   });
}

void write_env_value(codec::Sink& sink, const EnvValue& value) {
  std::visit([&](const auto& form) { codec::write_to(sink, form); }, value.value);
}

std::string_view os_key_name(OsKey os) {
  switch (os) {
  case OsKey::Linux: return "linux";
  case OsKey::Macos: return "macos";
  case OsKey::Windows: return "windows";
  }
  return "";
}

} // namespace zel::package
