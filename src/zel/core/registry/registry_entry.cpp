#include "zel/core/registry/registry_entry.hpp"

#include "base/codec/codec.hpp"
#include "base/codec/json.hpp"

namespace zel::core {
namespace {

namespace codec = base::codec;

// `platform`: any text, read as a native key, "universal" or a custom text; null is absent.
codec::Field platform_field() {
  codec::Field f = std::move(codec::Field{}.described_as<std::optional<std::string>>());
  f.key = "platform";
  f.presence = codec::Presence::OptionalDefaulted;
  f.ops.read = [](codec::Source& source, void* record) {
    auto& platform = static_cast<RegistryEntry*>(record)->platform;
    bool is_null = false;
    if (!codec::take_if_null(source, is_null))
      return false;
    if (is_null) {
      platform.reset();
      return true;
    }
    std::string text;
    if (!codec::read_string(source, text))
      return false;
    platform = BuildPlatform::from_text(text);
    return true;
  };
  f.ops.write = [](codec::Sink& sink, const void* record) {
    const auto& platform = static_cast<const RegistryEntry*>(record)->platform;
    if (platform)
      sink.string(build_platform_string(*platform));
    else
      sink.null();
  };
  f.ops.is_none = [](const void* record) {
    return !static_cast<const RegistryEntry*>(record)->platform.has_value();
  };
  f.ops.reset = [](void* record) { static_cast<RegistryEntry*>(record)->platform.reset(); };
  return f;
}

} // namespace

const codec::RecordDesc& describe(codec::Tag<RegistryEntry>) {
  static const codec::RecordDesc desc = codec::record<RegistryEntry>(
      "RegistryEntry",
      {
          codec::field<&RegistryEntry::name>("name"),
          codec::field<&RegistryEntry::vers>("vers"),
          codec::field<&RegistryEntry::cksum>("cksum"),
          codec::field<&RegistryEntry::dl>("dl"),
          codec::field<&RegistryEntry::sig>("sig").defaulted(),
          codec::field<&RegistryEntry::kid>("kid").defaulted(),
          codec::field<&RegistryEntry::houdini_compat>("houdini_compat").defaulted(),
          platform_field(),
          codec::field<&RegistryEntry::yanked>("yanked").defaulted(),
          codec::field<&RegistryEntry::description>("description").defaulted(),
          codec::field<&RegistryEntry::author>("author").defaulted(),
          codec::field<&RegistryEntry::created_at>("created_at").defaulted(),
      },
      "zel_core::registry");
  return desc;
}

std::expected<RegistryEntry, codec::ReadError> parse_registry_entry_line(std::string_view line) {
  return codec::read_json<RegistryEntry>(line);
}

} // namespace zel::core
