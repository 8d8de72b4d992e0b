// Writing: compact and pretty text in declared order, the JSON value with sorted keys, and
// the escaping rules.
#include <gtest/gtest.h>

#include "base/codec/json.hpp"
#include "base/codec/value.hpp"
#include "test_records.hpp"

namespace codec_test {
namespace {

using base::codec::dump_compact;
using base::codec::dump_pretty;
using base::codec::to_value;
using base::codec::write_compact;
using base::codec::write_pretty;

TEST(JsonWrite, CompactInDeclaredOrderWithNull) {
  Blocker b{"alice/tool", std::nullopt, "NOT_FOUND"};
  EXPECT_EQ(write_compact(b), R"({"path":"alice/tool","slug":null,"reason":"NOT_FOUND"})");
}

TEST(JsonWrite, PrettyTwoSpacesAndEmptyContainers) {
  Nums n;
  n.f = std::vector<std::string>{};
  n.g = std::map<std::string, Method>{{"PATH", Method::Prepend}};
  n.v = nlohmann::json::object();
  n.a = 7;
  EXPECT_EQ(write_pretty(n), "{\n"
                             "  \"a\": 7,\n"
                             "  \"b\": null,\n"
                             "  \"c\": null,\n"
                             "  \"d\": null,\n"
                             "  \"e\": null,\n"
                             "  \"f\": [],\n"
                             "  \"g\": {\n"
                             "    \"PATH\": \"prepend\"\n"
                             "  },\n"
                             "  \"h\": null,\n"
                             "  \"i\": null,\n"
                             "  \"s\": null,\n"
                             "  \"v\": {}\n"
                             "}");
  EXPECT_EQ(dump_pretty(nlohmann::json::parse(R"([1,[2,{"a":[]}]])")),
            "[\n  1,\n  [\n    2,\n    {\n      \"a\": []\n    }\n  ]\n]");
}

TEST(JsonWrite, Escaping) {
  Blocker b{"a\"b\\c/d\b\f\n\r\t\x01\x1f\x7f é", std::nullopt, "r"};
  EXPECT_EQ(write_compact(b),
            "{\"path\":\"a\\\"b\\\\c/d\\b\\f\\n\\r\\t\\u0001\\u001f\x7f é\",\"slug\":null,"
            "\"reason\":\"r\"}");
  // A line feed and a non-ASCII letter: the first escaped, the second as it is.
  EXPECT_EQ(dump_compact(nlohmann::json("\nü")), "\"\\nü\"");
}

TEST(JsonWrite, ValueKeysSortedByByte) {
  nlohmann::json v;
  v["message"] = "m";
  v["code"] = "c";
  v["status"] = 429;
  v["Zed"] = true;
  EXPECT_EQ(dump_compact(v), R"({"Zed":true,"code":"c","message":"m","status":429})");
  Blocker b{"p", "s", "r"};
  EXPECT_EQ(dump_compact(to_value(b)), R"({"path":"p","reason":"r","slug":"s"})");
}

TEST(JsonWrite, Numbers) {
  Nums n;
  n.c = -5;
  n.d = 1000.0;
  n.i = std::numeric_limits<std::int64_t>::min();
  n.b = std::numeric_limits<std::uint64_t>::max();
  auto text = write_compact(n);
  EXPECT_NE(text.find(R"("b":18446744073709551615)"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("c":-5)"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("d":1000.0)"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("i":-9223372036854775808)"), std::string::npos) << text;
  // What is written reads back the same.
  auto back = base::codec::read_json<Nums>(text);
  ASSERT_TRUE(back) << back.error().message();
  EXPECT_EQ(*back->b, *n.b);
  EXPECT_EQ(*back->i, *n.i);
  EXPECT_EQ(*back->d, 1000.0);
}

TEST(JsonWrite, FloatForms) {
  const std::pair<double, const char*> cases[] = {
      {1.0, "1.0"},   {0.1, "0.1"},       {-2.5, "-2.5"},       {1e15, "1000000000000000.0"},
      {1e16, "1e16"}, {1.5e-7, "1.5e-7"}, {0.00001, "0.00001"}, {123456.789, "123456.789"},
      {-0.0, "-0.0"},
  };
  for (const auto& [value, expected] : cases) {
    std::string out;
    base::codec::append_float(out, value);
    EXPECT_EQ(out, expected) << value;
  }
  std::string out;
  base::codec::append_float(out, std::numeric_limits<double>::infinity());
  EXPECT_EQ(out, "null");
}

TEST(JsonWrite, ThreeStatesAndDefaults) {
  WithDefaults absent{"n", true, std::nullopt};
  EXPECT_EQ(write_compact(absent), R"({"name":"n","enabled":true})");
  WithDefaults cleared{"n", false, std::optional<std::string>{}};
  EXPECT_EQ(write_compact(cleared), R"({"name":"n","enabled":false,"note":null})");
}

} // namespace
} // namespace codec_test
