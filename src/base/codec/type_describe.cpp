#include "base/codec/type_describe.hpp"

namespace base::codec {

namespace {

constexpr std::string_view kDefaultModule = "brackenfold_desktop_lib";

std::string_view module_of(const Declaration& d) {
  return d.module.empty() ? kDefaultModule : d.module;
}

std::string site_of(const Declaration& d) {
  return declaration_site(d.site.file_name(), d.site.line(), d.site.column());
}

// The parts every named description shares; the caller fills in the body.
template <class Desc> NamedType named_type(const Desc& desc, TypeId id) {
  NamedType named;
  named.name = desc.name;
  named.doc = std::string(desc.doc);
  named.id = id;
  named.site = site_of(desc.declaration);
  return named;
}

// An enumeration body (plain or a union) still without representation and variants.
template <class Desc> NamedType named_enumeration(const Desc& desc, TypeId id) {
  NamedType named = named_type(desc, id);
  named.body.kind = TypeExpr::Kind::Enumeration;
  named.body.name = desc.name;
  named.body.id = id;
  return named;
}

FieldDescription field_description(TypeCollection& types, const Field& f, TypeId enclosing);

std::vector<FieldDescription> field_descriptions(TypeCollection& types, const RecordDesc& desc,
                                                 TypeId id) {
  std::vector<FieldDescription> out;
  out.reserve(desc.fields.size());
  for (const Field& f : desc.fields)
    out.push_back(field_description(types, f, id));
  return out;
}

TypeExpr record_body(TypeCollection& types, const RecordDesc& desc, TypeId id) {
  TypeExpr body;
  body.kind = TypeExpr::Kind::Record;
  body.name = desc.name;
  body.id = id;
  body.has_fields = !desc.no_fields;
  body.fields = field_descriptions(types, desc, id);
  return body;
}

FieldDescription field_description(TypeCollection& types, const Field& f, TypeId enclosing) {
  FieldDescription out;
  out.name = f.key;
  out.doc = std::string(f.doc);
  // A key whose absence the reader excuses is optional in the description too; a nullable
  // key that is always written (Presence::Optional) is not.
  out.optional = f.omit_none || f.presence == Presence::ThreeState ||
                 f.presence == Presence::Defaulted || f.presence == Presence::OptionalDefaulted;
  out.flatten = f.flatten;
  if (f.skip || !f.ops.type)
    return out;
  if (f.flatten) {
    const RecordDesc& inner = f.ops.flattened();
    TypeId inner_id = type_id_of(inner.name, inner.declaration);
    out.type.push_back(
        types.inline_body(enclosing, [&] { return record_body(types, inner, inner_id); }));
    return out;
  }
  TypeExpr t;
  f.ops.type(types, t);
  if (f.size_type && t.kind == TypeExpr::Kind::Primitive && t.primitive == Primitive::UInt64) {
    t.primitive = Primitive::Size;
  }
  out.type.push_back(std::move(t));
  return out;
}

} // namespace

TypeId type_id_of(std::string_view name, const Declaration& declaration) {
  return make_type_id(name, module_of(declaration), declaration.site.line(),
                      declaration.site.column());
}

TypeExpr describe_record_type(TypeCollection& types, const RecordDesc& desc) {
  TypeId id = type_id_of(desc.name, desc.declaration);
  return types.named(id, [&] {
    NamedType named = named_type(desc, id);
    named.body = record_body(types, desc, id);
    return named;
  });
}

TypeExpr describe_enum_type(TypeCollection& types, const EnumDesc& desc) {
  TypeId id = type_id_of(desc.name, desc.declaration);
  return types.named(id, [&] {
    NamedType named = named_enumeration(desc, id);
    named.body.repr = EnumRepr::External;
    for (const EnumVariant& v : desc.variants) {
      VariantDescription variant;
      variant.name = v.name;
      variant.doc = std::string(v.doc);
      named.body.variants.push_back(std::move(variant));
    }
    return named;
  });
}

TypeExpr describe_union_type(TypeCollection& types, const UnionDesc& desc) {
  TypeId id = type_id_of(desc.name, desc.declaration);
  return types.named(id, [&] {
    NamedType named = named_enumeration(desc, id);
    named.body.repr =
        desc.repr == UnionRepr::InternallyTagged ? EnumRepr::Internal : EnumRepr::Untagged;
    named.body.tag = desc.tag;
    for (const UnionVariant& v : desc.variants) {
      VariantDescription variant;
      variant.name = v.name;
      variant.doc = std::string(v.doc);
      if (v.record) {
        variant.shape = VariantDescription::Shape::Named;
        variant.fields = field_descriptions(types, v.record(), id);
      } else {
        variant.shape = VariantDescription::Shape::Unnamed;
        variant.unnamed.emplace_back();
        v.type(types, variant.unnamed.back());
      }
      named.body.variants.push_back(std::move(variant));
    }
    return named;
  });
}

TypeExpr json_value_type(TypeCollection& types) {
  static const std::source_location site = std::source_location::current();
  const Declaration declaration{"base::codec::json_value", site};
  TypeId id = type_id_of("JsonValue", declaration);
  return types.named(id, [&] {
    NamedType named;
    named.name = "JsonValue";
    named.id = id;
    named.site = site_of(declaration);
    named.body.kind = TypeExpr::Kind::Enumeration;
    named.body.name = "JsonValue";
    named.body.id = id;
    named.body.repr = EnumRepr::Untagged;
    auto self = TypeExpr::reference("JsonValue", id);
    auto unnamed = [&](std::string_view name, TypeExpr t) {
      VariantDescription v;
      v.name = name;
      v.shape = VariantDescription::Shape::Unnamed;
      v.unnamed.push_back(std::move(t));
      named.body.variants.push_back(std::move(v));
    };
    VariantDescription null_variant;
    null_variant.name = "Null";
    named.body.variants.push_back(std::move(null_variant));
    unnamed("Bool", TypeExpr::of(Primitive::Boolean));
    unnamed("Number", TypeExpr::of(Primitive::Float64));
    unnamed("String", TypeExpr::of(Primitive::String));
    unnamed("Array", TypeExpr::list(self));
    unnamed("Object", TypeExpr::map(TypeExpr::of(Primitive::String), self));
    return named;
  });
}

} // namespace base::codec
