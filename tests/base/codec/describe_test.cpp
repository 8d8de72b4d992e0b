// The shared words of reading errors: found values, expected lists, record texts.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/codec/codec.hpp"
#include "base/codec/describe.hpp"
#include "base/codec/json.hpp"

namespace codec_test {

struct Strict {
  std::string name;
  std::optional<std::string> kind;
};

struct Base {
  std::string id;
  std::optional<std::string> note;
};
struct Wrapped {
  Base base;
  bool flag = false;
};

const base::codec::RecordDesc& describe(base::codec::Tag<Strict>) {
  using base::codec::field;
  static const auto d =
      base::codec::record<Strict>(
          "Condition", {field<&Strict::name>("name").alias("n"), field<&Strict::kind>("kind")})
          .rejecting_unknown_keys();
  return d;
}
const base::codec::RecordDesc& describe(base::codec::Tag<Base>) {
  using base::codec::field;
  static const auto d =
      base::codec::record<Base>("Base", {field<&Base::id>("id"), field<&Base::note>("note")});
  return d;
}
const base::codec::RecordDesc& describe(base::codec::Tag<Wrapped>) {
  using base::codec::field;
  static const auto d = base::codec::record<Wrapped>(
      "Wrapped", {base::codec::flatten<&Wrapped::base>(), field<&Wrapped::flag>("flag")});
  return d;
}

namespace {

using base::codec::Found;

TEST(Describe, FoundValues) {
  EXPECT_EQ(describe(Found::null()), "null");
  EXPECT_EQ(describe(Found::of_bool(false)), "boolean `false`");
  EXPECT_EQ(describe(Found::of_signed(-3)), "integer `-3`");
  EXPECT_EQ(describe(Found::of_string("a\"b\\c")), "string \"a\\\"b\\\\c\"");
  EXPECT_EQ(describe(Found::of_float(1000.0)), "floating point `1000.0`");
  EXPECT_EQ(describe(Found::of_float(2.5)), "floating point `2.5`");
  EXPECT_EQ(describe(Found::of_float(1e-7)), "floating point `0.0000001`");
  EXPECT_EQ(describe(Found::of_float(-0.0)), "floating point `-0.0`");
  EXPECT_EQ(describe(Found::of_float(std::numeric_limits<double>::infinity())),
            "floating point `inf`");
  EXPECT_EQ(describe(Found::of_float(-std::numeric_limits<double>::infinity())),
            "floating point `-inf`");
  EXPECT_EQ(describe(Found::of_float(std::nan(""))), "floating point `NaN`");
  EXPECT_EQ(describe(Found::seq()), "sequence");
  EXPECT_EQ(describe(Found::map()), "map");
}

TEST(Describe, FoundStringsEscapeWhatDoesNotPrint) {
  // Pinned with the reference reader: short escapes for the usual few, \u{hex} for controls,
  // format and private-use characters, non-characters, unassigned code points, separators
  // other than the space and combining marks wherever they stand; the rest as it is.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"\u0085", R"(\u{85})"},
      {"\u00ad", R"(\u{ad})"},
      {"\u200b", R"(\u{200b})"},
      {"\u2028", R"(\u{2028})"},
      {"\ufeff", R"(\u{feff})"},
      {"\ue000", R"(\u{e000})"},
      {"\ufffe", R"(\u{fffe})"},
      {"\u0301x", R"(\u{301}x)"},
      {"x\u0301", R"(x\u{301})"},
      {"\u00fc\u0308", "\u00fc\\u{308}"},
      {"\x7f", R"(\u{7f})"},
      {std::string_view("\0\t\r\n\"\\'", 7), R"(\0\t\r\n\"\\')"},
      {"\x1b\b\f/", R"(\u{1b}\u{8}\u{c}/)"},
      {"\u00a0\u3000", R"(\u{a0}\u{3000})"},
      {"\U000e0001\U0010ffff\u0378", R"(\u{e0001}\u{10ffff}\u{378})"},
      {"a\u200db", R"(a\u{200d}b)"},
      {"\u00e9 \U0001f600 \u6f22\u5b57", "\u00e9 \U0001f600 \u6f22\u5b57"},
  };
  for (const auto& [text, shown] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(describe(Found::of_string(std::string(text))),
              "string \"" + std::string(shown) + "\"");
  }
  // Bytes that are not UTF-8 cannot come from a reader; they pass through unchanged.
  EXPECT_EQ(describe(Found::of_string("a\xff")), "string \"a\xff\"");
}

TEST(Describe, ListsAndRecordTexts) {
  const std::string_view one[] = {"set"};
  const std::string_view two[] = {"set", "prepend"};
  const std::string_view three[] = {"set", "prepend", "append"};
  EXPECT_EQ(base::codec::unknown_variant("x", one), "unknown variant `x`, expected `set`");
  EXPECT_EQ(base::codec::unknown_variant("x", two),
            "unknown variant `x`, expected `set` or `prepend`");
  EXPECT_EQ(base::codec::unknown_variant("x", three),
            "unknown variant `x`, expected one of `set`, `prepend`, `append`");
  EXPECT_EQ(base::codec::struct_array_expecting("SigningOverlay", 1),
            "struct SigningOverlay with 1 element");
  EXPECT_EQ(base::codec::struct_array_expecting("ExitInfo", 3), "struct ExitInfo with 3 elements");
  EXPECT_EQ(base::codec::untagged_mismatch("DependencySpecRepr"),
            "data did not match any variant of untagged enum DependencySpecRepr");
}

TEST(Describe, UnknownFieldsRefusedWhereAsked) {
  auto r = base::codec::read_json<Strict>(R"({"name":"a","other":1})");
  EXPECT_EQ(r.error().message(),
            "unknown field `other`, expected one of `name`, `n`, `kind` at line 1 column 19");
  auto by_alias = base::codec::read_json<Strict>(R"({"n":"a"})");
  ASSERT_TRUE(by_alias);
  EXPECT_EQ(by_alias->name, "a");
  EXPECT_EQ(base::codec::read_json<Strict>(R"({"n":"a","name":"b"})").error().message(),
            "duplicate field `name` at line 1 column 15");
}

TEST(Describe, FlattenedKeysStandInTheEnclosingObject) {
  auto r = base::codec::read_json<Wrapped>(R"({"flag":true,"id":"x"})");
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_EQ(r->base.id, "x");
  EXPECT_FALSE(r->base.note);
  EXPECT_EQ(base::codec::write_compact(*r), R"({"id":"x","note":null,"flag":true})");
  EXPECT_EQ(base::codec::read_json<Wrapped>(R"({"flag":true})").error().message(),
            "missing field `id` at line 1 column 13");
}

} // namespace
} // namespace codec_test
