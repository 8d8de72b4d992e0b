// The shared field forms: Platform's folding and message, EnvVarMethod in both shapes and
// the envVarMethods map, from text and from a value.
#include <gtest/gtest.h>

#include <map>

#include "base/codec/json.hpp"
#include "base/codec/value.hpp"
#include "desktop/records/env_var_method.hpp"
#include "desktop/records/project_fields.hpp"

namespace desktop {
namespace {

using base::codec::read_json;
using base::codec::read_value;
using base::codec::write_compact;

using Methods = std::map<std::string, EnvVarMethod>;

template <class T> std::string text_result(std::string_view text) {
  auto r = read_json<T>(text);
  return r ? std::string("ok") : r.error().message();
}

template <class T> std::string value_result(std::string_view text) {
  auto v = read_json<nlohmann::json>(text);
  auto r = read_value<T>(*v);
  return r ? std::string("ok") : r.error().message();
}

TEST(PlatformJson, FoldsCaseAndWritesLowerCase) {
  for (const char* text : {R"("WINDOWS")", R"("Windows")", R"("windows")"}) {
    auto p = read_json<Platform>(text);
    ASSERT_TRUE(p) << text;
    EXPECT_EQ(*p, Platform::Windows);
    EXPECT_EQ(write_compact(*p), R"("windows")");
  }
  // The message is raised once the string is read; its container places it, after the
  // blanks and separator that follow. A bare value has no container and so no position.
  EXPECT_EQ(text_result<Platform>(R"("win64")"),
            "Invalid platform 'win64' (expected macos | windows | linux)");
  EXPECT_EQ(text_result<std::vector<Platform>>(R"(["linux", "win64" , "x"])"),
            "Invalid platform 'win64' (expected macos | windows | linux) at line 1 column 20");
  EXPECT_EQ(text_result<std::vector<Platform>>(R"(["linux", "win64" ])"),
            "Invalid platform 'win64' (expected macos | windows | linux) at line 1 column 19");
  EXPECT_EQ(value_result<Platform>(R"("LinuX2")"),
            "Invalid platform 'LinuX2' (expected macos | windows | linux)");
  EXPECT_EQ(value_result<Platform>(R"({"windows":null})"), "invalid type: map, expected a string");
  EXPECT_EQ(text_result<std::optional<Platform>>("5"),
            "invalid type: integer `5`, expected a string at line 1 column 1");
  auto none = read_json<std::optional<Platform>>("null");
  ASSERT_TRUE(none);
  EXPECT_FALSE(*none);
}

TEST(EnvVarMethodJson, BothShapesAndStrictNames) {
  auto methods = read_json<Methods>(R"({"A":"prepend","B":{"append":null},"C":"set"})");
  ASSERT_TRUE(methods) << methods.error().message();
  EXPECT_EQ(methods->at("A"), EnvVarMethod::Prepend);
  EXPECT_EQ(methods->at("B"), EnvVarMethod::Append);
  EXPECT_EQ(write_compact(*methods), R"({"A":"prepend","B":"append","C":"set"})");

  EXPECT_EQ(text_result<Methods>(R"({"A":"Prepend"})"),
            "unknown variant `Prepend`, expected one of `set`, `prepend`, `append` at line 1 "
            "column 14");
  EXPECT_EQ(value_result<Methods>(R"({"A":"replace"})"),
            "unknown variant `replace`, expected one of `set`, `prepend`, `append`");
  EXPECT_EQ(value_result<Methods>(R"({"A":{}})"),
            "invalid value: map, expected map with a single key");
  EXPECT_EQ(value_result<Methods>(R"({"A":3})"),
            "invalid type: integer `3`, expected string or map");
  EXPECT_EQ(value_result<Methods>(R"({"A":{"set":1}})"),
            "invalid type: integer `1`, expected unit variant");
  EXPECT_EQ(text_result<Methods>(R"({"A":3})"), "expected value at line 1 column 6");
  EXPECT_EQ(text_result<Methods>(R"({"A":{"set":null,"x":null}})"),
            "expected value at line 1 column 16");
  EXPECT_EQ(value_result<Methods>("[]"), "invalid type: sequence, expected a map");
  // A repeated variable keeps the later entry.
  auto repeated = read_json<Methods>(R"({"A":"set","A":"append"})");
  ASSERT_TRUE(repeated);
  EXPECT_EQ(repeated->at("A"), EnvVarMethod::Append);
}

TEST(SyncStatusJson, WrittenAsText) {
  EXPECT_EQ(write_compact(SyncStatus::Modified), R"("modified")");
  EXPECT_EQ(sync_status_name(SyncStatus::Local), "local");
}

} // namespace
} // namespace desktop
