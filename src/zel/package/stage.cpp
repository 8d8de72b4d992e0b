#include "zel/package/stage.hpp"

#include "base/codec/codec.hpp"
#include "base/text/utf8.hpp"
#include "base/toml/buffered_read.hpp"
#include "base/toml/toml_source.hpp"
#include "zel/package/section_read.hpp"

namespace zel::package {

namespace codec = base::codec;

namespace {

constexpr std::string_view kModule = "zel_package::manifest";

// A table of free keys, else the type error naming the map's own struct.
template <class V>
bool read_named_map(codec::Source& source, base::codec::OrderedMap<V>& out,
                    std::string_view expecting) {
  return codec::expect_kind(source, codec::Kind::Object, expecting) &&
         read_ordered_map(source, out,
                          [](codec::Source& s, V& value) { return codec::read_into(s, value); });
}

bool read_platform_staging(codec::Source& source, PlatformStaging& out) {
  return read_named_map(source, out, "struct PlatformStaging");
}

bool read_profile_staging(codec::Source& source, ProfileStaging& out) {
  return read_named_map(source, out, "struct ProfileStaging");
}

// The maps of `[stage]` itself: checked to be tables where they stand, then read from a copy.
bool read_stage_platforms(codec::Source& source, PlatformStaging& out) {
  return codec::expect_kind(source, codec::Kind::Object, "struct PlatformStaging") &&
         base::toml::read_buffered_with(source, out, read_platform_staging);
}

bool read_stage_profiles(codec::Source& source, ProfileStaging& out) {
  return codec::expect_kind(source, codec::Kind::Object, "struct ProfileStaging") &&
         base::toml::read_buffered_with(source, out, read_profile_staging);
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
              section_field<&StageProfileRules::platform, read_platform_staging,
                            write_platform_staging>("platform")
                  .defaulted(),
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
              section_field<&StageConfig::platform, read_stage_platforms, write_platform_staging>(
                  "platform")
                  .defaulted(),
              section_field<&StageConfig::profile, read_stage_profiles, write_profile_staging>(
                  "profile")
                  .defaulted(),
          },
          kModule)
          .rejecting_unknown_keys();
  return desc;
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
