// Reading records from JSON text and from JSON values: the error words and positions, the
// presence rules and the array form. Expected texts were pinned against the reference
// reader's answers (floats carry ".0" as our rules want).
#include <gtest/gtest.h>

#include "base/codec/json.hpp"
#include "base/codec/value.hpp"
#include "test_records.hpp"

namespace codec_test {
namespace {

using base::codec::read_json;
using base::codec::read_value;

struct Case {
  const char* input;
  const char* expected; // the error's display text, or "ok"
};

template <class T> std::string text_result(std::string_view input) {
  auto r = read_json<T>(input);
  return r ? "ok" : r.error().message();
}

template <class T> std::string value_result(std::string_view input) {
  auto v = read_json<nlohmann::json>(input);
  if (!v)
    return "bad test input: " + v.error().message();
  auto r = read_value<T>(*v);
  return r ? "ok" : r.error().message();
}

TEST(JsonTextRead, RecordErrorsAndPositions) {
  const Case cases[] = {
      {R"({"path":"a","path":"b"})", "duplicate field `path` at line 1 column 18"},
      // A repeated key is placed after the blanks that follow it (and a closing brace).
      {R"({"path":"a","path" :"b"})", "duplicate field `path` at line 1 column 19"},
      {"{\"path\":\"a\",\"path\"\n :\"b\"}", "duplicate field `path` at line 2 column 1"},
      {R"({"path":"a","path"})", "duplicate field `path` at line 1 column 19"},
      {R"({"path":"a","path"   )", "duplicate field `path` at line 1 column 21"},
      {R"({"x":1,"x":2,"path":"a","reason":"r"})", "ok"},
      {R"({"Path":"a"})", "missing field `path` at line 1 column 12"},
      {R"({})", "missing field `path` at line 1 column 2"},
      {R"({"path":5})", "invalid type: integer `5`, expected a string at line 1 column 9"},
      {R"({"path":null,"reason":"x"})",
       "invalid type: null, expected a string at line 1 column 12"},
      {R"({"path":[1],"reason":"x"})",
       "invalid type: sequence, expected a string at line 1 column 8"},
      {R"({"path":{},"reason":"x"})", "invalid type: map, expected a string at line 1 column 8"},
      {R"({"path":true})", "invalid type: boolean `true`, expected a string at line 1 column 12"},
      {R"({"path":-2.5e3})",
       "invalid type: floating point `-2500.0`, expected a string at line 1 column 14"},
      {R"({"path":"a\"b"})", "missing field `reason` at line 1 column 15"},
      {R"(["a","b"])",
       "invalid length 2, expected struct PublishBlocker with 3 elements at line 1 column 9"},
      {R"(["a",null,"b","c"])", "trailing characters at line 1 column 15"},
      {R"(["a",null,"b",])", "trailing comma at line 1 column 15"},
      {R"(["a",null,"b"] x)", "trailing characters at line 1 column 16"},
      {R"({"path":"a","reason":"r"} x)", "trailing characters at line 1 column 27"},
      {"{\"path\":\"a\",\n\"reason\":\"r\"}\n x", "trailing characters at line 3 column 2"},
      {R"({"path":"a",)", "EOF while parsing a value at line 1 column 12"},
      {R"({"path":"a")", "EOF while parsing an object at line 1 column 11"},
      {R"({"path" "a"})", "expected `:` at line 1 column 9"},
      {R"({"path":"a",})", "trailing comma at line 1 column 13"},
      {R"({"path":"a" "reason":1})", "expected `,` or `}` at line 1 column 13"},
      {R"({1:2})", "key must be a string at line 1 column 2"},
      {R"(["a" "b"])", "expected `,` or `]` at line 1 column 6"},
      {R"([,])", "expected value at line 1 column 2"},
      {R"(["a",,])", "expected value at line 1 column 6"},
      {"", "EOF while parsing a value at line 1 column 0"},
      {" ", "EOF while parsing a value at line 1 column 1"},
      {"\n", "EOF while parsing a value at line 2 column 0"},
      {"nul", "EOF while parsing a value at line 1 column 3"},
      {"tru", "EOF while parsing a value at line 1 column 3"},
      {R"({"path":"\q"})", "invalid escape at line 1 column 11"},
      {R"({"path":"\u12"})", "invalid escape at line 1 column 14"},
      {R"({"path":"\ud800"})", "unexpected end of hex escape at line 1 column 16"},
      {R"({"path":"\ud800\u0041"})", "lone leading surrogate in hex escape at line 1 column 21"},
      {R"({"path":"\udc00"})", "lone leading surrogate in hex escape at line 1 column 15"},
      {"{\"path\":\"a\tb\"}",
       "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 11"},
      {R"({"path":"abc)", "EOF while parsing a string at line 1 column 12"},
      {R"({"x":01})", "invalid number at line 1 column 7"},
      {R"({"x":1.})", "invalid number at line 1 column 8"},
      {R"({"x":-})", "invalid number at line 1 column 7"},
      {R"({"x":1e})", "invalid number at line 1 column 8"},
      {R"({"x":1e999})", "missing field `path` at line 1 column 11"},
      {R"({"x":[1,2})", "expected `,` or `]` at line 1 column 10"},
      {R"({"x":{"a":1]})", "expected `,` or `}` at line 1 column 12"},
      {"5", "invalid type: integer `5`, expected struct PublishBlocker at line 1 column 1"},
      {"null", "invalid type: null, expected struct PublishBlocker at line 1 column 4"},
      {"true", "invalid type: boolean `true`, expected struct PublishBlocker at line 1 column 4"},
      {R"("s")", "invalid type: string \"s\", expected struct PublishBlocker at line 1 column 3"},
      {"[]", "invalid length 0, expected struct PublishBlocker with 3 elements at line 1 column 2"},
      {"[1]", "invalid type: integer `1`, expected a string at line 1 column 2"},
      {R"({"x":x})", "expected value at line 1 column 6"},
      {"x", "expected value at line 1 column 1"},
      {R"({"x":nul})", "expected ident at line 1 column 9"},
      {R"({"x":[1,]})", "expected value at line 1 column 9"},
      {R"({"x":{"a":1,}})", "key must be a string at line 1 column 13"},
      {R"({"path":"\uD83D\uDE00","reason":"r"})", "ok"},
      // A skipped value is checked for form only: escapes by their digits, numbers by syntax.
      {R"({"x":"\ud800","path":"p","reason":"r"})", "ok"},
      {R"({"x":1E)", "invalid number at line 1 column 7"},
      {R"({"path":1E)", "EOF while parsing a value at line 1 column 10"},
      {R"( "\ud83d\ue0")", "EOF while parsing a string at line 1 column 13"},
      {R"({"x":18446E4407370955161})", "missing field `path` at line 1 column 25"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text_result<Blocker>(c.input), c.expected) << c.input;
  }
}

TEST(JsonTextRead, ControlCharacterPlace) {
  // A skipped string (unknown key) reports the place before the character, a read one after.
  std::string skipped = "{\"x\":\"";
  skipped += '\0';
  skipped += "\"}";
  EXPECT_EQ(text_result<Blocker>(skipped),
            "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 6");
  std::string read = skipped;
  read[2] = 's';
  EXPECT_EQ(text_result<Nums>(read),
            "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 7");
}

TEST(JsonTextRead, RecursionLimit) {
  EXPECT_EQ(text_result<nlohmann::json>(std::string(127, '[') + std::string(127, ']')), "ok");
  EXPECT_EQ(text_result<nlohmann::json>(std::string(128, '[') + std::string(128, ']')),
            "recursion limit exceeded at line 1 column 128");
}

// Text and value agree on the value errors; only the text has positions.
TEST(JsonRead, ValueFormsFromTextAndValue) {
  struct Both {
    const char* input;
    const char* text;
    const char* value;
  };
  const Both cases[] = {
      {R"({"a":-1})", "invalid value: integer `-1`, expected u32 at line 1 column 7",
       "invalid value: integer `-1`, expected u32"},
      {R"({"a":4294967296})",
       "invalid value: integer `4294967296`, expected u32 at line 1 column 15",
       "invalid value: integer `4294967296`, expected u32"},
      {R"({"a":1.0})", "invalid type: floating point `1.0`, expected u32 at line 1 column 8",
       "invalid type: floating point `1.0`, expected u32"},
      {R"({"b":2.5})", "invalid type: floating point `2.5`, expected u64 at line 1 column 8",
       "invalid type: floating point `2.5`, expected u64"},
      {R"({"b":18446744073709551616})",
       "invalid type: floating point `18446744073709552000.0`, expected u64 at line 1 column 25",
       "invalid type: floating point `18446744073709552000.0`, expected u64"},
      {R"({"b":-9223372036854775809})",
       "invalid type: floating point `-9223372036854776000.0`, expected u64 at line 1 column 25",
       "invalid type: floating point `-9223372036854776000.0`, expected u64"},
      {R"({"c":2147483648})",
       "invalid value: integer `2147483648`, expected i32 at line 1 column 15",
       "invalid value: integer `2147483648`, expected i32"},
      {R"({"c":-2147483649})",
       "invalid value: integer `-2147483649`, expected i32 at line 1 column 16",
       "invalid value: integer `-2147483649`, expected i32"},
      {R"({"h":256})", "invalid value: integer `256`, expected u8 at line 1 column 8",
       "invalid value: integer `256`, expected u8"},
      {R"({"i":9223372036854775808})",
       "invalid value: integer `9223372036854775808`, expected i64 at line 1 column 24",
       "invalid value: integer `9223372036854775808`, expected i64"},
      {R"({"d":5})", "ok", "ok"},
      {R"({"d":"5"})", "invalid type: string \"5\", expected f64 at line 1 column 8",
       "invalid type: string \"5\", expected f64"},
      {R"({"e":"true"})", "invalid type: string \"true\", expected a boolean at line 1 column 11",
       "invalid type: string \"true\", expected a boolean"},
      {R"({"e":1})", "invalid type: integer `1`, expected a boolean at line 1 column 6",
       "invalid type: integer `1`, expected a boolean"},
      {R"({"f":"x"})", "invalid type: string \"x\", expected a sequence at line 1 column 8",
       "invalid type: string \"x\", expected a sequence"},
      {R"({"f":{}})", "invalid type: map, expected a sequence at line 1 column 5",
       "invalid type: map, expected a sequence"},
      {R"({"g":[]})", "invalid type: sequence, expected a map at line 1 column 5",
       "invalid type: sequence, expected a map"},
      {R"({"g":5})", "invalid type: integer `5`, expected a map at line 1 column 6",
       "invalid type: integer `5`, expected a map"},
      {R"({"g":{"A":"prepend","B":{"append":null}}})", "ok", "ok"},
      {R"({"g":{"A":"Prepend"}})",
       "unknown variant `Prepend`, expected one of `set`, `prepend`, `append` at line 1 column 19",
       "unknown variant `Prepend`, expected one of `set`, `prepend`, `append`"},
      {R"({"g":{"A":{}}})", "expected value at line 1 column 12",
       "invalid value: map, expected map with a single key"},
      {R"({"g":{"A":3}})", "expected value at line 1 column 11",
       "invalid type: integer `3`, expected string or map"},
      {R"({"g":{"A":{"set":1}}})",
       "invalid type: integer `1`, expected unit variant at line 1 column 18",
       "invalid type: integer `1`, expected unit variant"},
      {R"({"g":{"A":{"set":null,"x":1}}})", "expected value at line 1 column 21",
       "invalid value: map, expected map with a single key"},
      {R"({"g":{"A":{"set":null} }})", "ok", "ok"},
      {R"({"g":{"A":{"sett":null}}})",
       "unknown variant `sett`, expected one of `set`, `prepend`, `append` at line 1 column 17",
       "unknown variant `sett`, expected one of `set`, `prepend`, `append`"},
      {R"({"g":{"A":"x","A":"set"}})",
       "unknown variant `x`, expected one of `set`, `prepend`, `append` at line 1 column 13", "ok"},
      {R"({"g":{"A":null}})", "expected value at line 1 column 11",
       "invalid type: null, expected string or map"},
      {R"({"g":{"A":[]}})", "expected value at line 1 column 11",
       "invalid type: sequence, expected string or map"},
      {R"({"s":5})", "invalid type: integer `5`, expected a string at line 1 column 6",
       "invalid type: integer `5`, expected a string"},
      {R"({"a":1e2})", "invalid type: floating point `100.0`, expected u32 at line 1 column 8",
       "invalid type: floating point `100.0`, expected u32"},
      {R"({"a":123456789012345678901234567890})",
       "invalid type: floating point `123456789012345680000000000000.0`, expected u32 at line 1 "
       "column 35",
       "invalid type: floating point `123456789012345680000000000000.0`, expected u32"},
      {R"({"b":18446E44073709551615})", "number out of range at line 1 column 21",
       "bad test input: number out of range at line 1 column 21"},
      {R"({"a":0.1})", "invalid type: floating point `0.1`, expected u32 at line 1 column 8",
       "invalid type: floating point `0.1`, expected u32"},
      {R"({"a":-0})", "invalid type: floating point `-0.0`, expected u32 at line 1 column 7",
       "invalid type: floating point `-0.0`, expected u32"},
      {R"({"v":{"a":[1,2,{"b":null}]}})", "ok", "ok"},
  };
  for (const Both& c : cases) {
    EXPECT_EQ(text_result<Nums>(c.input), c.text) << c.input;
    EXPECT_EQ(value_result<Nums>(c.input), c.value) << c.input;
  }
}

TEST(JsonRead, ArrayFormFromTextAndValue) {
  struct Both {
    const char* input;
    const char* text;
    const char* value;
  };
  const Both sign_in[] = {
      {R"(["c"])", "ok", "ok"},
      {R"(["c",null])", "ok", "ok"},
      {R"(["c","m"])", "ok", "ok"},
      {R"(["c","m",1])", "trailing characters at line 1 column 10",
       "invalid length 3, expected fewer elements in array"},
      {"[]", "invalid length 0, expected struct Signin with 2 elements at line 1 column 2",
       "invalid length 0, expected struct Signin with 2 elements"},
  };
  for (const Both& c : sign_in) {
    EXPECT_EQ(text_result<SignIn>(c.input), c.text) << c.input;
    EXPECT_EQ(value_result<SignIn>(c.input), c.value) << c.input;
  }
  const std::pair<const char*, const char*> blocker_values[] = {
      {R"(["a","b"])", "invalid length 2, expected struct PublishBlocker with 3 elements"},
      {R"(["a",null,"b","c"])", "invalid length 4, expected fewer elements in array"},
      {R"({"path":"a","path":"b"})", "missing field `reason`"},
      {"5", "invalid type: integer `5`, expected struct PublishBlocker"},
      {"null", "invalid type: null, expected struct PublishBlocker"},
      {R"("x")", "invalid type: string \"x\", expected struct PublishBlocker"},
      {"[]", "invalid length 0, expected struct PublishBlocker with 3 elements"},
      {"{}", "missing field `path`"},
      {R"(["a",null])", "invalid length 2, expected struct PublishBlocker with 3 elements"},
  };
  for (const auto& [input, expected] : blocker_values) {
    EXPECT_EQ(value_result<Blocker>(input), expected) << input;
  }
}

TEST(JsonRead, PresenceRules) {
  auto blocker = read_json<Blocker>(R"(["p",null,"NOT_FOUND"])");
  ASSERT_TRUE(blocker);
  EXPECT_EQ(blocker->path, "p");
  EXPECT_FALSE(blocker->slug);
  EXPECT_EQ(blocker->reason, "NOT_FOUND");

  auto defaults = read_json<WithDefaults>(R"({"name":"n"})");
  ASSERT_TRUE(defaults);
  EXPECT_TRUE(defaults->enabled);
  EXPECT_FALSE(defaults->note.has_value());
  EXPECT_EQ(read_json<WithDefaults>(R"({"name":"n","enabled":null})").error().message(),
            "invalid type: null, expected a boolean at line 1 column 26");

  auto cleared = read_json<WithDefaults>(R"({"name":"n","note":null})");
  ASSERT_TRUE(cleared);
  ASSERT_TRUE(cleared->note.has_value());
  EXPECT_FALSE(cleared->note->has_value());
  auto set = read_json<WithDefaults>(R"(["n",false,"x"])");
  ASSERT_TRUE(set);
  EXPECT_FALSE(set->enabled);
  EXPECT_EQ(**set->note, "x");
  EXPECT_TRUE(read_json<WithDefaults>(R"(["n"])"));

  // A type error is reported before a missing required key.
  EXPECT_EQ(text_result<Blocker>(R"({"slug":5})"),
            "invalid type: integer `5`, expected a string at line 1 column 9");
}

// Keys in any order find their fields; a key named by two fields goes to the one declared
// first; an alias and its field's key are one key. Results are shown as the compact writer
// gives them back.
TEST(JsonTextRead, KeysFindTheirFields) {
  const Case cases[] = {
      {R"({"reason":"r","slug":"s","path":"p"})", R"({"path":"p","slug":"s","reason":"r"})"},
      {R"({"reason":"r","x":[1],"path":"p","slug":null})",
       R"({"path":"p","slug":null,"reason":"r"})"},
      {R"({"reason":"r","path":"p","reason":"x"})", "duplicate field `reason` at line 1 column 33"},
  };
  for (const Case& c : cases) {
    auto r = read_json<Blocker>(c.input);
    EXPECT_EQ(r ? base::codec::write_compact(*r) : r.error().message(), c.expected) << c.input;
  }
  const Case renamed[] = {
      {R"({"label":"l"})", R"({"name":"l","title":null,"label":null})"},
      {R"({"title":"t","name":"n"})", R"({"name":"n","title":"t","label":null})"},
      {R"({"hidden":"h","name":"n"})", R"({"name":"n","title":null,"label":null})"},
      {R"({"name":"a","label":"b"})", "duplicate field `name` at line 1 column 19"},
  };
  for (const Case& c : renamed) {
    auto r = read_json<Renamed>(c.input);
    EXPECT_EQ(r ? base::codec::write_compact(*r) : r.error().message(), c.expected) << c.input;
  }
  auto reversed = read_json<Nums>(
      R"({"v":[0],"s":"x","i":-1,"h":2,"g":{"A":"set"},"f":["q"],"e":true,"d":1.5,"c":-3,"b":4,"a":5})");
  ASSERT_TRUE(reversed) << reversed.error().message();
  EXPECT_EQ(
      base::codec::write_compact(*reversed),
      R"({"a":5,"b":4,"c":-3,"d":1.5,"e":true,"f":["q"],"g":{"A":"set"},"h":2,"i":-1,"s":"x","v":[0]})");
}

// Strings are checked for UTF-8 when read, with or without escapes; skipped ones are not.
TEST(JsonTextRead, Utf8InStrings) {
  const Case cases[] = {
      {"{\"path\":\"a\xff\",\"reason\":\"r\"}", "invalid unicode code point at line 1 column 12"},
      {"{\"path\":\"\\n\xc3\",\"reason\":\"r\"}", "invalid unicode code point at line 1 column 13"},
      {"{\"path\":\"\xc0\xaf\",\"reason\":\"r\"}",
       "invalid unicode code point at line 1 column 12"},
      {"{\"x\":\"\xff\",\"path\":\"p\",\"reason\":\"r\"}", "ok"},
      {"{\"path\":\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\",\"reason\":\"r\"}", "ok"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text_result<Blocker>(c.input), c.expected) << c.input;
  }
}

// Strings are scanned several bytes at a time: whatever its place in the string, the byte that
// ends a plain run (a quote, an escape, a control character) or starts a UTF-8 sequence is
// found where a byte-by-byte scan finds it.
TEST(JsonTextRead, StringsEndWhereverTheirSpecialByteStands) {
  for (std::size_t before = 0; before < 20; ++before) {
    const std::string a(before, 'a');
    const std::string b(11, 'b');
    EXPECT_EQ(text_result<std::string>("\"" + a + "\x01" + b + "\""),
              "control character (\\u0000-\\u001F) found while parsing a string at line 1 "
              "column " +
                  std::to_string(before + 2));
    EXPECT_EQ(read_json<std::string>("\"" + a + "\\n" + b + "\"").value(), a + "\n" + b);
    EXPECT_EQ(read_json<std::string>("\"" + a + "\"").value(), a);
    EXPECT_EQ(read_json<std::string>("\"" + a + "\xc3\xa9" + b + "\"").value(), a + "\xc3\xa9" + b);
    EXPECT_EQ(text_result<std::string>("\"" + a + "\xff" + b + "\""),
              "invalid unicode code point at line 1 column " + std::to_string(before + 14));
    // A bad byte in the same eight as the closing quote.
    EXPECT_EQ(text_result<std::string>("\"" + a + "\xff\""),
              "invalid unicode code point at line 1 column " + std::to_string(before + 3));
  }
}

TEST(JsonRead, ValueSeesLastOfRepeatedKeys) {
  auto v = nlohmann::json::parse(R"({"path":"a","path":"b","reason":"r"})");
  auto r = read_value<Blocker>(v);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->path, "b");
}

// A raw value keeps the sender's text from JSON text (key order, number forms), is written
// back unchanged by the compact writer, and reads from a JSON value as its compact form.
TEST(JsonRead, RawValuesKeepTheirText) {
  using base::codec::RawJson;
  auto raw = read_json<std::vector<RawJson>>(R"([ {"z":0, "y":[1,-0]} , "a\u0041" ])");
  ASSERT_TRUE(raw) << raw.error().message();
  ASSERT_EQ(raw->size(), 2u);
  EXPECT_EQ((*raw)[0].text, R"({"z":0, "y":[1,-0]})");
  EXPECT_EQ((*raw)[1].text, R"("a\u0041")");
  EXPECT_EQ(base::codec::write_compact(*raw), R"([{"z":0, "y":[1,-0]},"a\u0041"])");
  EXPECT_FALSE(read_json<RawJson>(R"({"a":})"));
  auto from_value = read_value<RawJson>(nlohmann::json::parse(R"({"z":0,"a":[1]})"));
  ASSERT_TRUE(from_value);
  EXPECT_EQ(from_value->text, R"({"a":[1],"z":0})");
}

} // namespace
} // namespace codec_test
