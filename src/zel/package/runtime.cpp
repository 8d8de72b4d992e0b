#include "zel/package/runtime.hpp"

#include "base/codec/codec.hpp"
#include "zel/package/section_read.hpp"

namespace zel::package {

namespace codec = base::codec;

namespace {

constexpr std::string_view kModule = "zel_package::manifest";

// `value`: a conditional value, absent when not written.
codec::Field value_field() {
  codec::Field f;
  f.key = "value";
  f.presence = codec::Presence::OptionalDefaulted;
  f.omit_none = true;
  f.ops.read = [](codec::Source& source, void* record) {
    return read_env_value(source, static_cast<ManifestEnvEntry*>(record)->value.emplace());
  };
  f.ops.write = [](codec::Sink& sink, const void* record) {
    const auto& value = static_cast<const ManifestEnvEntry*>(record)->value;
    if (value) {
      write_env_value(sink, *value);
    } else {
      sink.null();
    }
  };
  f.ops.is_none = [](const void* record) {
    return !static_cast<const ManifestEnvEntry*>(record)->value.has_value();
  };
  f.ops.reset = [](void* record) { static_cast<ManifestEnvEntry*>(record)->value.reset(); };
  return f;
}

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
              value_field(),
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

std::expected<RuntimeEnv, ReadError> de_runtime_table(const TomlValue& value) {
  return read_toml_with<RuntimeEnv>(value, read_runtime);
}

} // namespace zel::package
