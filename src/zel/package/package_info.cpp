#include "zel/package/package_info.hpp"

#include "base/codec/codec.hpp"
#include "base/codec/type_describe.hpp"
#include "base/toml/toml_source.hpp"
#include "zel/package/section_read.hpp"

namespace zel::package {

namespace codec = base::codec;

namespace {

constexpr std::string_view kModule = "zel_package::manifest";

// `path`: a string that must parse as a package path; its error text becomes the message.
codec::Field path_field() {
  codec::Field f;
  f.key = "path";
  f.ops.read = [](codec::Source& source, void* record) {
    return read_parsed_string(
        source, parse_package_path, [](const PackagePathError& e) { return e.message(); },
        static_cast<PackageInfo*>(record)->path);
  };
  f.ops.write = [](codec::Sink& sink, const void* record) {
    sink.string(static_cast<const PackageInfo*>(record)->path.text());
  };
  f.ops.type = [](codec::TypeCollection& types, codec::TypeExpr& out) {
    out = codec::type_of<std::string>(types);
  };
  return f;
}

// `platforms`: a list of platform identifiers. A wrongly typed element is reported at itself,
// an unknown identifier at the whole list.
codec::Field platforms_field() {
  codec::Field f;
  f.key = "platforms";
  f.presence = codec::Presence::Defaulted;
  f.ops.read = [](codec::Source& source, void* record) {
    if (!codec::expect_kind(source, codec::Kind::Array, "a sequence") || !source.begin_array()) {
      return false;
    }
    std::vector<PackagePlatform> platforms;
    std::optional<std::string> unknown;
    for (;;) {
      bool more = false;
      if (!source.next_element(more))
        return false;
      if (!more)
        break;
      if (unknown) {
        if (!source.skip())
          return false;
        continue;
      }
      std::string text;
      if (!codec::read_string(source, text))
        return false;
      auto platform = parse_platform(text);
      if (platform) {
        platforms.push_back(*platform);
      } else {
        unknown = platform.error().message();
      }
    }
    if (!source.end_array())
      return false;
    if (unknown)
      return source.fail(std::move(*unknown));
    static_cast<CompatConfig*>(record)->platforms = std::move(platforms);
    return true;
  };
  f.ops.write = [](codec::Sink& sink, const void* record) {
    sink.begin_array();
    for (auto platform : static_cast<const CompatConfig*>(record)->platforms) {
      sink.string(platform_to_string(platform));
    }
    sink.end_array();
  };
  f.ops.type = [](codec::TypeCollection& types, codec::TypeExpr& out) {
    out = codec::type_of<std::vector<std::string>>(types);
  };
  return f;
}

} // namespace

const codec::RecordDesc& describe(codec::Tag<PackageInfo>) {
  static const codec::RecordDesc desc =
      codec::record<PackageInfo>(
          "PackageInfo",
          {
              path_field(),
              codec::field<&PackageInfo::name>("name"),
              codec::field<&PackageInfo::version>("version"),
              codec::field<&PackageInfo::description>("description").defaulted(),
              codec::field<&PackageInfo::authors>("authors").defaulted(),
              codec::field<&PackageInfo::license>("license").defaulted(),
              codec::field<&PackageInfo::readme>("readme").defaulted(),
              codec::field<&PackageInfo::homepage>("homepage").defaulted(),
              codec::field<&PackageInfo::repository>("repository").defaulted(),
              codec::field<&PackageInfo::documentation>("documentation").defaulted(),
              codec::field<&PackageInfo::keywords>("keywords").defaulted(),
              codec::field<&PackageInfo::categories>("categories").defaulted(),
          },
          kModule)
          .rejecting_unknown_keys();
  return desc;
}

const codec::RecordDesc& describe(codec::Tag<CompatConfig>) {
  static const codec::RecordDesc desc =
      codec::record<CompatConfig>(
          "CompatConfig", {houdini_requirement_field<&CompatConfig::houdini>(), platforms_field()},
          kModule)
          .rejecting_unknown_keys();
  return desc;
}

std::optional<std::string> manifest_houdini_lower_bound(const CompatConfig& compat) {
  if (!compat.houdini)
    return std::nullopt;
  return compat_houdini_lower_bound(*compat.houdini);
}

} // namespace zel::package
