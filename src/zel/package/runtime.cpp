#include "zel/package/runtime.hpp"

#include "base/codec/codec.hpp"
#include "zel/package/section_read.hpp"

namespace zel::package {

namespace codec = base::codec;

namespace {

constexpr std::string_view kModule = "zel_package::manifest";

} // namespace

const codec::EnumDesc& describe(codec::Tag<EnvMethod>) {
  static const codec::EnumDesc desc = codec::enumeration<EnvMethod>(
      "EnvMethod",
      {{EnvMethod::Set, "set"}, {EnvMethod::Prepend, "prepend"}, {EnvMethod::Append, "append"}},
      kModule);
  return desc;
}

const codec::RecordDesc& describe(codec::Tag<ManifestEnvEntry>) {
  static const codec::RecordDesc desc =
      codec::record<ManifestEnvEntry>(
          "ManifestEnvEntry",
          {
              codec::field<&ManifestEnvEntry::method>("method"),
              section_field<&ManifestEnvEntry::value, read_env_value, write_env_value>("value"),
              codec::field<&ManifestEnvEntry::required>("required").defaulted(),
          },
          kModule)
          .rejecting_unknown_keys();
  return desc;
}

bool read_runtime(codec::Source& source, RuntimeEnv& out) {
  return read_ordered_map(source, out, [](codec::Source& s, ManifestEnvEntry& entry) {
    return codec::read_into(s, entry);
  });
}

void write_runtime(codec::Sink& sink, const RuntimeEnv& runtime) {
  sink.begin_object();
  for (const auto& [name, entry] : runtime) {
    sink.key(name);
    codec::write_to(sink, entry);
  }
  sink.end_object();
}

} // namespace zel::package
