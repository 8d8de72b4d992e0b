// The package JSON rules of SideFX package hosting: the version and `enable` normalisation, the
// checks, the minimum Houdini version, and the root variable's lookup.
#include "desktop/creator/storage_sidefx/package_json.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace desktop::creator::storage_sidefx {
namespace {

using nlohmann::json;

json valid_package(const std::string& name = "rig-tools") {
  const std::string root = "$HOUDINI_PACKAGE_PATH/" + name;
  return json{{"name", name},
              {"hpath", root},
              {"load_package_once", true},
              {"show", true},
              {"env", json::array({{{package_root_variable(name), root}}})},
              {"enable", "houdini_version >= '21.0'"},
              {"hpackage", {{"version", "1.0.0"}}}};
}

std::string normalized(json package, std::string_view name = "rig-tools") {
  auto done = normalize_package_json(package, name);
  return done ? package.dump() : "error: " + done.error().message;
}

TEST(SidefxPackageJson, NormalizesTheVersion) {
  struct Case {
    json version;
    std::string result; // the version written back, or the error message
    ErrorCode code = ErrorCode::ValidationError;
  };
  const std::vector<Case> cases{
      {"1.0.0.0.0.0", "1.0"},
      {"1.2.3.4.5.0", "1.2.3.4.5"},
      {"1.2.0", "1.2"},
      {"21.0.440", "21.0.440"},
      {"7", "7"},
      {"1.0", "1.0"},
      {"1.2.3.4.5.6", "hpackage.version '1.2.3.4.5.6' has more than 5 segments"},
      {"01.2", "hpackage.version '01.2' has a segment with a leading zero"},
      {"1..2", "hpackage.version '1..2' has an empty segment"},
      {"1.2-beta", "hpackage.version '1.2-beta' is not a digits-only N(.N)* version — SideFX "
                   "hpackage doesn't accept pre-release or build metadata."},
      {"1.18446744073709551616", "hpackage.version '1.18446744073709551616' segment overflow"},
      {"", "hpackage.version is empty"},
      {7, "rig-tools.json missing 'hpackage.version'", ErrorCode::PackageError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version.dump());
    json package = valid_package();
    package["hpackage"]["version"] = c.version;
    auto done = normalize_package_json(package, "rig-tools");
    if (c.result.starts_with("hpackage") || c.result.starts_with("rig-tools")) {
      ASSERT_FALSE(done);
      EXPECT_EQ(done.error().message, c.result);
      EXPECT_EQ(done.error().code, c.code);
    } else {
      ASSERT_TRUE(done) << done.error().message;
      EXPECT_EQ(package["hpackage"]["version"], c.result);
    }
  }
  json no_hpackage = valid_package();
  no_hpackage.erase("hpackage");
  EXPECT_EQ(normalized(no_hpackage), "error: rig-tools.json missing 'hpackage.version'");
}

TEST(SidefxPackageJson, NormalizesTheHoudiniClausesOfEnable) {
  struct Case {
    json enable;
    json result;
  };
  const std::vector<Case> cases{
      {"houdini_version>='21'", "houdini_version >= '21.0'"},
      {"  houdini_version  <=\t'20.5.3'  ", "houdini_version <= '20.5'"},
      {"houdini_version >= '21.0.440' and houdini_os == 'windows'",
       {{"houdini_os == 'windows'", true}, {"houdini_version >= '21.0'", true}}},
      {"houdini_version >= '21' and houdini_version >= '21.0'",
       {{"houdini_version >= '21.0'", true}}},
      {"houdini_version > '21.0'", "houdini_version > '21.0'"},
      {"houdini_version >= 'abc'", "houdini_version >= 'abc'"},
      {"houdini_version >= '21.'", "houdini_version >= '21.'"},
      {{{" houdini_version<='20.5'", false}, {"houdini_version <= '20.5'", true}},
       {{"houdini_version <= '20.5'", true}}},
      {true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.enable.dump());
    json package = valid_package();
    package["enable"] = c.enable;
    ASSERT_TRUE(normalize_package_json(package, "rig-tools"));
    EXPECT_EQ(package["enable"], c.result);
  }
}

TEST(SidefxPackageJson, FindsTheStrictMinimumHoudiniVersion) {
  struct Case {
    json enable;
    std::optional<std::string> minimum;
  };
  const std::vector<Case> cases{
      {"houdini_version >= '21.0'", "21.0"},
      {"houdini_os == 'linux' and houdini_version >= '20.5'", "20.5"},
      {{{"houdini_version <= '20.5'", false}}, "20.5"},
      {{{"houdini_version <= '20.5'", true}}, std::nullopt},
      {{{"houdini_version >= '19.5'", "yes"}, {"houdini_version >= '20.0'", true}}, "20.0"},
      {"houdini_version > '21.0'", std::nullopt},
      {"houdini_version >= '21'", std::nullopt},
      {"houdini_version >= '21.0.1'", std::nullopt},
      {true, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(enable_min_houdini_version(&c.enable), c.minimum) << c.enable.dump();
  EXPECT_EQ(enable_min_houdini_version(nullptr), std::nullopt);
}

TEST(SidefxPackageJson, LooksUpTheRootVariable) {
  EXPECT_EQ(package_root_variable("my-tool"), "PKG_MY_TOOL");
  EXPECT_EQ(package_root_variable("rig2"), "PKG_RIG2");
  const json object{{"PKG_A", {{"value", "v"}, {"method", "replace"}}}, {"PKG_B", 3}};
  EXPECT_EQ(package_json_env_lookup(&object, "PKG_A"), "v");
  EXPECT_EQ(package_json_env_lookup(&object, "PKG_B"), std::nullopt);
  const json array = json::array({1, {{"PKG_A", {{"value", 2}}}}, {{"PKG_A", "second"}}});
  EXPECT_EQ(package_json_env_lookup(&array, "PKG_A"), "second");
  const json text = "PKG_A=v";
  EXPECT_EQ(package_json_env_lookup(&text, "PKG_A"), std::nullopt);
}

TEST(SidefxPackageJson, ValidatesWhatHostingRequires) {
  const std::string name = "my-tool";
  const std::string root = "$HOUDINI_PACKAGE_PATH/my-tool";
  EXPECT_TRUE(validate_package_json(valid_package(name), name));
  json houdini_folder = valid_package(name);
  houdini_folder["hpath"] = root + "/houdini";
  houdini_folder["env"] = {{"PKG_MY_TOOL", {{"value", root}, {"method", "prepend"}}}};
  EXPECT_TRUE(validate_package_json(houdini_folder, name));

  struct Case {
    std::function<void(json&)> edit;
    std::string message;
  };
  const std::vector<Case> cases{
      {[](json& p) { p = json::array(); }, "my-tool.json is not a JSON object"},
      {[](json& p) { p.erase("name"); }, "my-tool.json is missing a 'name' field"},
      {[](json& p) { p["name"] = "other"; },
       "my-tool.json 'name' field is 'other', expected 'my-tool'"},
      {[](json& p) { p["hpath"] = 1; }, "my-tool.json is missing a 'hpath' field"},
      {[](json& p) { p["hpath"] = "$HOUDINI_PATH"; },
       "my-tool.json 'hpath' must be $HOUDINI_PACKAGE_PATH/my-tool or "
       "$HOUDINI_PACKAGE_PATH/my-tool/houdini, got '$HOUDINI_PATH'"},
      {[](json& p) { p["load_package_once"] = "true"; },
       "my-tool.json 'load_package_once' must be true"},
      {[](json& p) { p.erase("show"); }, "my-tool.json 'show' must be true"},
      {[](json& p) { p["env"] = json::object(); },
       "my-tool.json 'env' must define PKG_MY_TOOL = '$HOUDINI_PACKAGE_PATH/my-tool', got None"},
      {[](json& p) {
         p["env"] = {{"PKG_MY_TOOL", "$HOME/\"x\""}};
       },
       "my-tool.json 'env' must define PKG_MY_TOOL = '$HOUDINI_PACKAGE_PATH/my-tool', got "
       "\"$HOME/\\\"x\\\"\""},
      {[](json& p) { p["enable"] = "houdini_version > '21.0'"; },
       "my-tool.json 'enable' must declare a strict minimum Houdini version such as "
       "\"houdini_version >= '21.0'\". Add `[compat]\\nhoudini = \">=21.0\"` to your zel.toml."},
  };
  for (const Case& c : cases) {
    json package = valid_package(name);
    c.edit(package);
    auto checked = validate_package_json(package, name);
    ASSERT_FALSE(checked) << c.message;
    EXPECT_EQ(checked.error().message, c.message);
    EXPECT_EQ(checked.error().code, ErrorCode::ValidationError);
  }
}

} // namespace
} // namespace desktop::creator::storage_sidefx
