// The type description model: register-once, the recursion guard, identities, nullable
// versus optional, and the inlining limit.
#include <gtest/gtest.h>

#include <vector>

#include "base/codec/codec.hpp"
#include "base/codec/type_describe.hpp"

namespace codec_test {

struct TreeNode {
  std::string name;
  std::vector<TreeNode> children;
  std::optional<std::uint16_t> weight;
  std::optional<std::string> label;
};

struct Inner {
  std::string a;
};
struct Outer {
  Inner inner;
  std::string b;
};

// Two records named alike, declared in two modules.
struct First {
  std::string x;
};
struct Second {
  std::string x;
};

const base::codec::RecordDesc& describe(base::codec::Tag<TreeNode>) {
  using base::codec::field;
  static const auto d = base::codec::record<TreeNode>(
      "TreeNode",
      {field<&TreeNode::name>("name"), field<&TreeNode::children>("children"),
       field<&TreeNode::weight>("weight").omit_when_none(), field<&TreeNode::label>("label")});
  return d;
}
const base::codec::RecordDesc& describe(base::codec::Tag<Inner>) {
  static const auto d =
      base::codec::record<Inner>("Inner", {base::codec::field<&Inner::a>("a")}, "m::inner");
  return d;
}
const base::codec::RecordDesc& describe(base::codec::Tag<Outer>) {
  static const auto d = base::codec::record<Outer>(
      "Outer", {base::codec::flatten<&Outer::inner>(), base::codec::field<&Outer::b>("b")},
      "m::outer");
  return d;
}
const base::codec::RecordDesc& describe(base::codec::Tag<First>) {
  static const auto d =
      base::codec::record<First>("Same", {base::codec::field<&First::x>("x")}, "m::one");
  return d;
}
const base::codec::RecordDesc& describe(base::codec::Tag<Second>) {
  static const auto d =
      base::codec::record<Second>("Same", {base::codec::field<&Second::x>("x")}, "m::two");
  return d;
}

namespace {

using base::codec::Primitive;
using base::codec::TypeCollection;
using base::codec::TypeExpr;

TEST(TypeModel, SelfReferenceRegistersOnceWithPlainReference) {
  TypeCollection types;
  TypeExpr ref = base::codec::describe_type<TreeNode>(types);
  EXPECT_EQ(ref.kind, TypeExpr::Kind::Reference);
  EXPECT_EQ(ref.name, "TreeNode");
  ASSERT_EQ(types.size(), 1u);
  const auto* named = types.find(ref.id);
  ASSERT_NE(named, nullptr);
  const auto& fields = named->body.fields;
  ASSERT_EQ(fields.size(), 4u);
  const TypeExpr& children = fields[1].type.at(0);
  ASSERT_EQ(children.kind, TypeExpr::Kind::List);
  EXPECT_EQ(children.children[0].kind, TypeExpr::Kind::Reference);
  EXPECT_EQ(children.children[0].id, ref.id);

  // Nullable is not optional: `weight` may be missing, `label` is always present.
  EXPECT_EQ(fields[2].type[0].kind, TypeExpr::Kind::Nullable);
  EXPECT_EQ(fields[2].type[0].children[0].primitive, Primitive::UInt16);
  EXPECT_TRUE(fields[2].optional);
  EXPECT_EQ(fields[3].type[0].kind, TypeExpr::Kind::Nullable);
  EXPECT_FALSE(fields[3].optional);

  TypeExpr again = base::codec::describe_type<TreeNode>(types);
  EXPECT_EQ(again.id, ref.id);
  EXPECT_EQ(types.size(), 1u);
}

TEST(TypeModel, IdentityIsNameModuleAndSite) {
  TypeCollection types;
  TypeExpr one = base::codec::describe_type<First>(types);
  TypeExpr two = base::codec::describe_type<Second>(types);
  EXPECT_EQ(one.name, two.name);
  EXPECT_NE(one.id.hash, two.id.hash);
  EXPECT_EQ(types.size(), 2u);

  const auto* named = types.find(one.id);
  ASSERT_NE(named, nullptr);
  // The site text ends with ":line:column"; the hash is FNV-1a of name::module:line:column.
  auto colon = named->site.rfind(':');
  auto line_colon = named->site.rfind(':', colon - 1);
  std::string line_col = named->site.substr(line_colon + 1);
  EXPECT_EQ(one.id.hash, base::codec::fnv1a64("Same::m::one:" + line_col));
  EXPECT_EQ(named->site.find('/'), std::string::npos) << named->site;
  EXPECT_EQ(base::codec::fnv1a64(""), 0xcbf29ce484222325ULL);
  EXPECT_EQ(base::codec::fnv1a64("a"), 0xaf63dc4c8601ec8cULL);
}

TEST(TypeModel, FlattenedFieldIsInlined) {
  TypeCollection types;
  TypeExpr ref = base::codec::describe_type<Outer>(types);
  const auto* named = types.find(ref.id);
  ASSERT_NE(named, nullptr);
  const auto& f = named->body.fields.at(0);
  EXPECT_TRUE(f.flatten);
  ASSERT_EQ(f.type.at(0).kind, TypeExpr::Kind::Record);
  EXPECT_EQ(f.type[0].fields.at(0).name, "a");
  // Inlined, not registered on this path.
  EXPECT_EQ(types.size(), 1u);
}

void nest(TypeCollection& types, int levels) {
  if (levels == 0)
    return;
  types.inline_body(base::codec::make_type_id("Level", "m", static_cast<unsigned>(levels), 1), [&] {
    nest(types, levels - 1);
    return TypeExpr::of(Primitive::String);
  });
}

TEST(TypeModel, HandMadeFieldsNameTheirWireType) {
  base::codec::Field f;
  f.key = "at";
  TypeCollection types;
  TypeExpr t;
  std::move(f).described_as<std::string>().ops.type(types, t);
  EXPECT_EQ(t.kind, TypeExpr::Kind::Primitive);
  EXPECT_EQ(t.primitive, Primitive::String);
}

TEST(TypeModel, InliningLimit) {
  TypeCollection types;
  nest(types, 25);
  EXPECT_DEATH(nest(types, 26), "Type recursion limit exceeded!");
}

} // namespace
} // namespace codec_test
