#include "test_records.hpp"

#include "base/codec/codec.hpp"

namespace codec_test {

using base::codec::field;
using base::codec::record;
using base::codec::RecordDesc;
using base::codec::Tag;

const RecordDesc& describe(Tag<Blocker>) {
  static const RecordDesc d =
      record<Blocker>("PublishBlocker", {
                                            field<&Blocker::path>("path"),
                                            field<&Blocker::slug>("slug"),
                                            field<&Blocker::reason>("reason"),
                                        });
  return d;
}

const base::codec::EnumDesc& describe(Tag<Method>) {
  static const base::codec::EnumDesc d = base::codec::enumeration<Method>(
      "EnvVarMethod",
      {{Method::Set, "set"}, {Method::Prepend, "prepend"}, {Method::Append, "append"}});
  return d;
}

const RecordDesc& describe(Tag<Nums>) {
  static const RecordDesc d = record<Nums>("Nums", {
                                                       field<&Nums::a>("a"),
                                                       field<&Nums::b>("b"),
                                                       field<&Nums::c>("c"),
                                                       field<&Nums::d>("d"),
                                                       field<&Nums::e>("e"),
                                                       field<&Nums::f>("f"),
                                                       field<&Nums::g>("g"),
                                                       field<&Nums::h>("h"),
                                                       field<&Nums::i>("i"),
                                                       field<&Nums::s>("s"),
                                                       field<&Nums::v>("v"),
                                                   });
  return d;
}

const RecordDesc& describe(Tag<SignIn>) {
  static const RecordDesc d =
      record<SignIn>("Signin", {
                                   field<&SignIn::code>("code"),
                                   field<&SignIn::message>("message").defaulted(),
                               });
  return d;
}

const RecordDesc& describe(Tag<WithDefaults>) {
  static const RecordDesc d =
      record<WithDefaults>("WithDefaults", {
                                               field<&WithDefaults::name>("name"),
                                               field<&WithDefaults::enabled>("enabled").defaulted(),
                                               field<&WithDefaults::note>("note"),
                                           });
  return d;
}

const RecordDesc& describe(Tag<Renamed>) {
  static const RecordDesc d =
      record<Renamed>("Renamed", {
                                     field<&Renamed::name>("name").alias("label"),
                                     field<&Renamed::hidden>("hidden").skipped(),
                                     field<&Renamed::title>("title").alias("name"),
                                     field<&Renamed::label>("label"),
                                 });
  return d;
}

const RecordDesc& describe(Tag<PathSource>) {
  static const RecordDesc d = base::codec::variant_record<PathSource>(
      "Src", "Path", "Path", {field<&PathSource::path>("path")});
  return d;
}

const RecordDesc& describe(Tag<InstalledSource>) {
  static const RecordDesc d = base::codec::variant_record<InstalledSource>(
      "Src", "Installed", "Installed",
      {field<&InstalledSource::name>("name"), field<&InstalledSource::version>("version")});
  return d;
}

const base::codec::UnionDesc& describe(Tag<Src>) {
  static const base::codec::UnionDesc d = base::codec::union_of<Src>(
      "Src", base::codec::UnionRepr::InternallyTagged, "type", {{"Path", ""}, {"Installed", ""}});
  return d;
}

const RecordDesc& describe(Tag<XShape>) {
  static const RecordDesc d =
      base::codec::variant_record<XShape>("Un", "B", "B", {field<&XShape::x>("x")});
  return d;
}

const base::codec::UnionDesc& describe(Tag<Un>) {
  static const base::codec::UnionDesc d =
      base::codec::union_of<Un>("Un", base::codec::UnionRepr::Untagged, {}, {{"A", ""}, {"B", ""}});
  return d;
}

const RecordDesc& describe(Tag<Holder>) {
  static const RecordDesc d =
      record<Holder>("W", {field<&Holder::u>("u"), field<&Holder::t>("t"), field<&Holder::m>("m")});
  return d;
}

} // namespace codec_test
