#include "zel/package/stage.hpp"

#include "base/codec/codec.hpp"
#include "base/text/utf8.hpp"
#include "zel/package/buffered_source.hpp"
#include "zel/package/section_read.hpp"
#include "zel/package/toml_source.hpp"

namespace zel::package {

namespace codec = base::codec;

namespace {

constexpr std::string_view kModule = "zel_package::manifest";

// A table of free keys, else the type error naming the map's own struct.
template <class V>
bool read_named_map(codec::Source& source, OrderedMap<V>& out, std::string_view expecting) {
  codec::Kind kind;
  if (!source.peek(kind))
    return false;
  if (kind != codec::Kind::Object)
    return source.fail_type(expecting);
  return read_ordered_map(source, out,
                          [](codec::Source& s, V& value) { return codec::read_into(s, value); });
}

bool read_platform_staging(codec::Source& source, PlatformStaging& out) {
  return read_named_map(source, out, "struct PlatformStaging");
}

bool read_profile_staging(codec::Source& source, ProfileStaging& out) {
  return read_named_map(source, out, "struct ProfileStaging");
}

// The maps of `[stage]` itself: checked to be tables where they stand, then read from a copy.
template <class Map>
bool read_buffered_map(codec::Source& source, Map& out, std::string_view expecting,
                       bool (*read)(codec::Source&, Map&)) {
  codec::Kind kind;
  if (!source.peek(kind))
    return false;
  if (kind != codec::Kind::Object)
    return source.fail_type(expecting);
  return read_buffered_with(source, out, read);
}

void write_platform_staging(codec::Sink& sink, const PlatformStaging& map) {
  sink.begin_object();
  for (const auto& [key, rules] : map) {
    sink.key(key);
    codec::write_to(sink, rules);
  }
  sink.end_object();
}

void write_profile_staging(codec::Sink& sink, const ProfileStaging& map) {
  sink.begin_object();
  for (const auto& [key, rules] : map) {
    sink.key(key);
    codec::write_to(sink, rules);
  }
  sink.end_object();
}

codec::Field profile_platform_field() {
  codec::Field f;
  f.key = "platform";
  f.presence = codec::Presence::Defaulted;
  f.ops.read = [](codec::Source& source, void* record) {
    return read_platform_staging(source, static_cast<StageProfileRules*>(record)->platform);
  };
  f.ops.write = [](codec::Sink& sink, const void* record) {
    write_platform_staging(sink, static_cast<const StageProfileRules*>(record)->platform);
  };
  return f;
}

codec::Field stage_platform_field() {
  codec::Field f;
  f.key = "platform";
  f.presence = codec::Presence::Defaulted;
  f.ops.read = [](codec::Source& source, void* record) {
    return read_buffered_map(source, static_cast<StageConfig*>(record)->platform,
                             "struct PlatformStaging", read_platform_staging);
  };
  f.ops.write = [](codec::Sink& sink, const void* record) {
    write_platform_staging(sink, static_cast<const StageConfig*>(record)->platform);
  };
  return f;
}

codec::Field stage_profile_field() {
  codec::Field f;
  f.key = "profile";
  f.presence = codec::Presence::Defaulted;
  f.ops.read = [](codec::Source& source, void* record) {
    return read_buffered_map(source, static_cast<StageConfig*>(record)->profile,
                             "struct ProfileStaging", read_profile_staging);
  };
  f.ops.write = [](codec::Sink& sink, const void* record) {
    write_profile_staging(sink, static_cast<const StageConfig*>(record)->profile);
  };
  return f;
}

template <class T> void append(std::vector<T>& to, const std::vector<T>& more) {
  to.insert(to.end(), more.begin(), more.end());
}

} // namespace

const codec::RecordDesc& describe(codec::Tag<PlaceRule>) {
  static const codec::RecordDesc desc =
      codec::record<PlaceRule>("PlaceRule",
                               {
                                   codec::field<&PlaceRule::from>("from"),
                                   codec::field<&PlaceRule::to>("to"),
                               },
                               kModule)
          .rejecting_unknown_keys();
  return desc;
}

const codec::RecordDesc& describe(codec::Tag<StagePlatformRules>) {
  static const codec::RecordDesc desc =
      codec::record<StagePlatformRules>(
          "StagePlatformRules", {codec::field<&StagePlatformRules::place>("place").defaulted()},
          kModule)
          .rejecting_unknown_keys();
  return desc;
}

const codec::RecordDesc& describe(codec::Tag<StageProfileRules>) {
  static const codec::RecordDesc desc =
      codec::record<StageProfileRules>(
          "StageProfileRules",
          {
              codec::field<&StageProfileRules::prepack>("prepack").defaulted(),
              codec::field<&StageProfileRules::include>("include").defaulted(),
              codec::field<&StageProfileRules::exclude>("exclude").defaulted(),
              profile_platform_field(),
          },
          kModule)
          .rejecting_unknown_keys();
  return desc;
}

const codec::RecordDesc& describe(codec::Tag<StageConfig>) {
  static const codec::RecordDesc desc =
      codec::record<StageConfig>(
          "StageConfig",
          {
              codec::field<&StageConfig::output_dir>("output_dir").defaulted().omit_when_none(),
              codec::field<&StageConfig::prepack>("prepack").defaulted(),
              codec::field<&StageConfig::include>("include").defaulted(),
              codec::field<&StageConfig::exclude>("exclude").defaulted(),
              stage_platform_field(),
              stage_profile_field(),
          },
          kModule)
          .rejecting_unknown_keys();
  return desc;
}

std::expected<StageConfig, ReadError> de_stage_config_value(const TomlValue& value) {
  return read_toml<StageConfig>(value);
}

std::expected<PlatformStaging, ReadError> de_stage_platforms(const TomlValue& value) {
  return read_toml_with<PlatformStaging>(value, [](codec::Source& source, PlatformStaging& out) {
    return read_buffered_map(source, out, "struct PlatformStaging", read_platform_staging);
  });
}

std::expected<ProfileStaging, ReadError> de_stage_profiles(const TomlValue& value) {
  return read_toml_with<ProfileStaging>(value, [](codec::Source& source, ProfileStaging& out) {
    return read_buffered_map(source, out, "struct ProfileStaging", read_profile_staging);
  });
}

StageConfig apply_stage_profile(const StageConfig& stage, std::string_view name) {
  StageConfig result = stage;
  result.profile.clear();
  const StageProfileRules* profile = stage.profile.find(name);
  if (!profile)
    return result;
  if (!profile->prepack.empty())
    result.prepack = profile->prepack;
  append(result.include, profile->include);
  append(result.exclude, profile->exclude);
  for (const auto& [key, rules] : profile->platform) {
    if (StagePlatformRules* base = result.platform.find(key)) {
      append(base->place, rules.place);
    } else {
      result.platform.insert_or_assign(key, rules);
    }
  }
  return result;
}

std::string path_to_slash_string(const std::filesystem::path& path) {
  std::string out;
  for (const auto& component : path.relative_path()) {
    if (component.empty() || component == "." || component == "..")
      continue;
    if (!out.empty())
      out += '/';
    out += base::text::path_to_utf8_lossy(component);
  }
  return out;
}

} // namespace zel::package
