#include "zel/package/operators.hpp"

#include "base/codec/codec.hpp"
#include "base/toml/buffered_read.hpp"
#include "zel/package/section_read.hpp"

namespace zel::package {

namespace codec = base::codec;

namespace {

constexpr std::string_view kModule = "zel_package::manifest";

void write_operator_source(codec::Sink& sink, const OperatorSource& source) {
  if (const auto* single = std::get_if<OperatorSource::Single>(&source.value)) {
    sink.string(*single);
    return;
  }
  sink.begin_object();
  for (const auto& [platform, path] : std::get<OperatorSource::PerPlatform>(source.value)) {
    sink.key(platform);
    sink.string(path);
  }
  sink.end_object();
}

} // namespace

const codec::EnumDesc& describe(codec::Tag<OperatorKind>) {
  static const codec::EnumDesc desc = codec::enumeration<OperatorKind>(
      "OperatorKind", {{OperatorKind::Hda, "hda"}, {OperatorKind::Dso, "dso"}}, kModule);
  return desc;
}

const codec::RecordDesc& describe(codec::Tag<OperatorDecl>) {
  static const codec::RecordDesc desc =
      codec::record<OperatorDecl>(
          "OperatorDecl",
          {
              codec::field<&OperatorDecl::kind>("kind"),
              codec::field<&OperatorDecl::type_name>("type_name"),
              codec::field<&OperatorDecl::category>("category"),
              codec::field<&OperatorDecl::label>("label").defaulted().omit_when_none(),
              codec::field<&OperatorDecl::tab_submenu>("tab_submenu").defaulted().omit_when_none(),
              codec::field<&OperatorDecl::icon>("icon").defaulted().omit_when_none(),
              section_field<&OperatorDecl::source, read_operator_source, write_operator_source>(
                  "source"),
          },
          kModule)
          .rejecting_unknown_keys();
  return desc;
}

bool read_operator_source(codec::Source& source, OperatorSource& out) {
  const auto per_platform = [&](codec::Source& s) {
    OperatorSource::PerPlatform paths;
    if (!read_ordered_map(s, paths, [](codec::Source& v, std::string& path) {
          return codec::read_string(v, path);
        })) {
      return false;
    }
    out.value = std::move(paths);
    return true;
  };
  return base::toml::read_untagged(source, "OperatorSource",
                                   base::toml::string_alternative(out.value), per_platform);
}

} // namespace zel::package
