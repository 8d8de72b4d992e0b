#include "zel/core/registry/access_token_policy.hpp"
#include "zel/core/registry/package_url.hpp"
#include "zel/core/registry/registry_entry.hpp"

#include <gtest/gtest.h>

namespace registry_entry_test {

using namespace zel::core;

namespace {

RegistryEntry read(std::string_view line) {
  auto entry = parse_registry_entry_line(line);
  EXPECT_TRUE(entry) << line << ": " << entry.error().message();
  return entry.value_or(RegistryEntry{});
}

} // namespace

TEST(RegistryEntry, ReadsTheThreeRequiredFieldsAndDefaultsTheRest) {
  const RegistryEntry entry =
      read(R"(  {"name":"acme/tool","vers":"1.0.0","dl":"https://x/a.zip"} )");
  EXPECT_EQ(entry, (RegistryEntry{.name = "acme/tool", .vers = "1.0.0", .dl = "https://x/a.zip"}));
  EXPECT_FALSE(entry.yanked);
  EXPECT_FALSE(entry.platform) << "a universal archive";

  const RegistryEntry full = read(
      R"({"name":"a/b","vers":"2","cksum":"","dl":"u","sig":"s","kid":"k","houdini_compat":">=20",)"
      R"("platform":"linux-x86_64","yanked":true,"description":"d","author":"au",)"
      R"("created_at":"2024-01-01T00:00:00Z","extra":{"nested":[1,{"x":null}]}})");
  EXPECT_EQ(full.cksum, "") << "an empty checksum is a present one";
  EXPECT_EQ(full.platform, BuildPlatform::from_text("linux-x86_64"));
  EXPECT_EQ(full.platform->kind, BuildPlatform::Kind::Native);
  EXPECT_TRUE(full.yanked);
  EXPECT_EQ(full.created_at, "2024-01-01T00:00:00Z");

  const RegistryEntry nulls =
      read(R"({"name":"a/b","vers":"2","cksum":null,"dl":"u","platform":null,"author":null})");
  EXPECT_FALSE(nulls.cksum);
  EXPECT_FALSE(nulls.platform);
  EXPECT_FALSE(nulls.author);
}

TEST(RegistryEntry, PlatformTextsOutsideTheKeysAreKeptAsCustom) {
  const std::pair<std::string_view, BuildPlatform::Kind> cases[] = {
      {"universal", BuildPlatform::Kind::Universal},
      {"windows-x86_64", BuildPlatform::Kind::Native},
      {"Windows-x86_64", BuildPlatform::Kind::Custom},
      {"UNIVERSAL", BuildPlatform::Kind::Custom},
      {"haiku-riscv", BuildPlatform::Kind::Custom},
  };
  for (const auto& [text, kind] : cases) {
    const RegistryEntry entry =
        read(R"({"name":"a/b","vers":"1","dl":"u","platform":")" + std::string(text) + R"("})");
    ASSERT_TRUE(entry.platform) << text;
    EXPECT_EQ(entry.platform->kind, kind) << text;
    EXPECT_EQ(build_platform_string(*entry.platform), text);
  }
}

TEST(RegistryEntry, PositionalArraysOfFourToTwelveValues) {
  const RegistryEntry four = read(R"(["a/b","1",null,"u"])");
  EXPECT_EQ(four, (RegistryEntry{.name = "a/b", .vers = "1", .dl = "u"}));
  const RegistryEntry twelve =
      read(R"(["a/b","1","c","u","s","k","h","universal",true,"d","au","t"])");
  EXPECT_EQ(twelve, read(R"({"name":"a/b","vers":"1","cksum":"c","dl":"u","sig":"s","kid":"k",)"
                         R"("houdini_compat":"h","platform":"universal","yanked":true,)"
                         R"("description":"d","author":"au","created_at":"t"})"));
}

TEST(RegistryEntry, RefusesWithTheFieldTypeAndPosition) {
  // Texts as the reference JSON reader gives them.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"{}", "missing field `name` at line 1 column 2"},
      {R"({"name":"a/b","vers":"1"})", "missing field `dl` at line 1 column 25"},
      {R"({"name":"a/b","vers":"1","dl":"u","yanked":null})",
       "invalid type: null, expected a boolean at line 1 column 47"},
      {R"({"name":"a/b","vers":"1","dl":"u","yanked":"true"})",
       "invalid type: string \"true\", expected a boolean at line 1 column 49"},
      {R"({"name":"a/b","vers":"1","vers":"2","dl":"u"})",
       "duplicate field `vers` at line 1 column 31"},
      {R"({"name":"a/b","vers":"1","dl":"u"} {})", "trailing characters at line 1 column 36"},
      {R"(["a/b","1",null])",
       "invalid length 3, expected struct RegistryEntry with 12 elements at line 1 column 16"},
      {"5", "invalid type: integer `5`, expected struct RegistryEntry at line 1 column 1"},
      {R"({"name":5,"vers":"1","dl":"u"})",
       "invalid type: integer `5`, expected a string at line 1 column 9"},
      {"\xEF\xBB\xBF{\"name\":\"a\",\"vers\":\"1\",\"dl\":\"u\"}",
       "expected value at line 1 column 1"},
  };
  for (const auto& [line, message] : cases) {
    auto entry = parse_registry_entry_line(line);
    ASSERT_FALSE(entry) << line;
    EXPECT_EQ(entry.error().message(), message) << line;
  }
  EXPECT_FALSE(parse_registry_entry_line(
      R"(["a/b","1",null,"u",null,null,null,null,false,null,null,null,1])"))
      << "more than twelve values";
}

TEST(RegistryUrls, PackageNamesAndTheTokenPolicy) {
  const std::pair<std::string_view, std::string_view> names[] = {
      {"acme/tool kit", "acme/tool+kit"},
      {"a/b/c", "a/b%2Fc"},
      {"plain", "plain"},
      {"ü/x", "%C3%BC/x"},
      // No dot segment reaches a URL, where it would take the segment before it away.
      {"../../x", "%2E%2E/..%2Fx"},
      {"./x", "%2E/x"},
      {"a/..", "a/%2E%2E"},
      {"..", "%2E%2E"},
      {"a/...", "a/..."},
  };
  for (const auto& [name, encoded] : names)
    EXPECT_EQ(encode_package_name_for_url(name), encoded) << name;

  const std::string_view cloud = "https://api.brackenfold.com";
  EXPECT_TRUE(access_token_allowed("https://api.brackenfold.com/v1/registry", cloud));
  EXPECT_TRUE(access_token_allowed("HTTPS://API.brackenfold.com:443/v1/registry/", cloud));
  for (std::string_view other :
       {"http://api.brackenfold.com/v1/registry", "https://api.brackenfold.com:8443/v1/registry",
        "https://api.brackenfold.com.evil.example/v1/registry", "https://studio.example/registry",
        "https://api.brackenfold.com@evil.example/", "not a url"})
    EXPECT_FALSE(access_token_allowed(other, cloud)) << other;
  EXPECT_TRUE(access_token_allowed("http://127.0.0.1:5000/v1/registry", "http://127.0.0.1:5000"));
  EXPECT_FALSE(access_token_allowed("http://10.0.0.2:5000/v1/registry", "http://10.0.0.2:5000"))
      << "never over plain http but to this machine";
}

} // namespace registry_entry_test
