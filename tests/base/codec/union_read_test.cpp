// Unions: the internally tagged form (tag first, then the variant's keys; or the array form)
// and the untagged form (shapes tried in order), with the places their errors are reported.
#include <gtest/gtest.h>

#include <map>

#include "base/codec/json.hpp"
#include "base/codec/value.hpp"
#include "test_records.hpp"

namespace codec_test {
namespace {

using base::codec::read_json;

template <class T> std::string text_result(std::string_view input) {
  auto r = read_json<T>(input);
  return r ? "ok" : r.error().message();
}

TEST(UnionRead, TaggedAndUntaggedFromText) {
  const std::pair<const char*, const char*> cases[] = {
      {R"({"u":"a"})", "ok"},
      {R"({"u":{"x":1}})", "ok"},
      {R"({"u":5})", "data did not match any variant of untagged enum Un at line 1 column 7"},
      {R"({"u":{"x":-1}})",
       "data did not match any variant of untagged enum Un at line 1 column 14"},
      {R"({"u":{"x":1,"x":2}})",
       "data did not match any variant of untagged enum Un at line 1 column 19"},
      {R"({"u":{"x":1 }  })", "ok"},
      {R"({"u":5 , "z":1})",
       "data did not match any variant of untagged enum Un at line 1 column 7"},
      {R"({"u":5 })", "data did not match any variant of untagged enum Un at line 1 column 8"},
      {"{\"u\":5 \n }", "data did not match any variant of untagged enum Un at line 2 column 2"},
      {R"({"u":[1,]})", "trailing comma at line 1 column 9"},
      {R"({"t":{"type":"Path","path":"p"}})", "ok"},
      {R"({"t":{"path":"p"}})", "missing field `type` at line 1 column 17"},
      {R"({"t":"x"})",
       "invalid type: string \"x\", expected internally tagged enum Src at line 1 column 8"},
      {R"({"t":{"type":"Nope"}})",
       "unknown variant `Nope`, expected `Path` or `Installed` at line 1 column 19"},
      {R"({"t":{"type":"Installed","name":"n"}})", "missing field `version` at line 1 column 37"},
      {R"({"t":{"type":"Path","path":5}})",
       "invalid type: integer `5`, expected a string at line 1 column 30"},
      {R"({"t":["Path","p"]})", "ok"},
      {R"({"t":{"type":5}})",
       "invalid type: integer `5`, expected variant identifier at line 1 column 14"},
      {R"({"t":{"type":"Path","type":"Path","path":"p"}})",
       "duplicate field `type` at line 1 column 26"},
      {R"({"t":{"type":"Path","type" :"Path","path":"p"}})",
       "duplicate field `type` at line 1 column 27"},
      {R"({"t":{"type":"Path","path":"p","path" :"q"}})",
       "duplicate field `path` at line 1 column 44"},
      {R"({"t":{"type":"Path","path":"p","path":"q"}})",
       "duplicate field `path` at line 1 column 43"},
      {R"({"t":{"type":"Path","path":"p","x":[1,]}})", "trailing comma at line 1 column 39"},
      {R"({"t":{"type":"Path","path":"p","x":1e999}})", "number out of range at line 1 column 40"},
      {R"({"t":[]})", "missing field `type` at line 1 column 7"},
      {R"({"t":["Path"]})",
       "invalid length 0, expected struct variant Src::Path with 1 element at line 1 column 14"},
      {R"({"t":["Path","p","q"]})",
       "invalid length 2, expected 1 element in sequence at line 1 column 22"},
      {R"({"m":5})", "expected value at line 1 column 6"},
      {R"({"m":{3:null}})",
       "invalid type: integer `3`, expected variant identifier at line 1 column 7"},
      {R"({"m":{"set" null}})", "expected `:` at line 1 column 13"},
      {R"({"m":{"set":null)", "EOF while parsing an object at line 1 column 16"},
  };
  for (const auto& [input, expected] : cases) {
    EXPECT_EQ(text_result<Holder>(input), expected) << input;
  }
}

TEST(UnionRead, PositionsComeFromTheEnclosingContainer) {
  // At the top level nothing encloses the union, so its message has no place.
  EXPECT_EQ(text_result<Un>("5"), "data did not match any variant of untagged enum Un");
  EXPECT_EQ(text_result<Src>(R"({"path":"p"})"), "missing field `type` at line 1 column 12");
  EXPECT_EQ(text_result<std::vector<Un>>("[5]"),
            "data did not match any variant of untagged enum Un at line 1 column 3");
  EXPECT_EQ(text_result<std::vector<Un>>(R"(["a", 5 , "b"])"),
            "data did not match any variant of untagged enum Un at line 1 column 10");
  EXPECT_EQ(text_result<std::vector<Un>>(R"(["a", 5 ])"),
            "data did not match any variant of untagged enum Un at line 1 column 9");
  // A shape with named fields is not read from an array inside an untagged union.
  EXPECT_EQ(text_result<std::vector<Un>>("[[256]]"),
            "data did not match any variant of untagged enum Un at line 1 column 7");
  EXPECT_EQ((text_result<std::map<std::string, Un>>(R"({"a":5 , "b":"x"})")),
            "data did not match any variant of untagged enum Un at line 1 column 7");
}

TEST(UnionRead, FromValueAndWritten) {
  auto value = read_json<nlohmann::json>(R"([{"type":"Installed","name":"n","version":"1"},)"
                                         R"({"type":"Path","path":"p"}])");
  ASSERT_TRUE(value);
  auto sources = base::codec::read_value<std::vector<Src>>(*value);
  ASSERT_TRUE(sources) << sources.error().message();
  ASSERT_EQ(sources->size(), 2u);
  EXPECT_EQ(std::get<InstalledSource>((*sources)[0]).version, "1");
  EXPECT_EQ(base::codec::write_compact(*sources),
            R"([{"type":"Installed","name":"n","version":"1"},{"type":"Path","path":"p"}])");
  auto missing = base::codec::read_value<Src>(nlohmann::json::object());
  EXPECT_EQ(missing.error().message(), "missing field `type`");

  std::vector<Un> shapes{std::string("a"), XShape{3}};
  EXPECT_EQ(base::codec::write_compact(shapes), R"(["a",{"x":3}])");
}

} // namespace
} // namespace codec_test
