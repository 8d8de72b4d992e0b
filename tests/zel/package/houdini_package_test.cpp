// Houdini package files: the local package description built from a manifest, and the exact
// JSON text of both package-file forms.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "manifest_cases.hpp"
#include "zel/package/houdini_package.hpp"

namespace zel::package {
namespace {

using manifest_test::read_ok;
using V = HoudiniEnvValue;

PackageManifest manifest_of(std::string_view rest, std::string_view path = "acme/my-tools") {
  auto manifest = read_ok(fmt::format(
      "[package]\npath = '{}'\nname = 'My Tools'\nversion = '0.3.0-beta'\n{}", path, rest));
  EXPECT_TRUE(manifest);
  return std::move(*manifest);
}

TEST(HoudiniPackageTest, LocalPackageDescription) {
  auto local = local_package_houdini_manifest(manifest_of(
      "[compat]\nhoudini = '>=20.5,<22'\n"
      "[dependencies]\n'other/util-lib' = '1'\n'acme/base' = '2'\n"
      "[python_dependencies]\nnumpy = '1'\n"
      "[runtime]\n"
      "PATH = { method = 'prepend', value = '$ZEL_PACKAGE_ROOT/bin' }\n"
      "MODE = { method = 'set', value = 'fast', required = true }\n"
      "DEV_ONLY = { method = 'set', value = [{ when = { install_source = 'dev' }, set = 'x' }] }\n"
      "SPLIT = { method = 'append', value = [{ when = { install_source = 'dev' }, set = 'd' }, "
      "{ when = { os = 'linux' }, set = '$ZEL_PACKAGE_ROOT/l' }] }\n"));
  ASSERT_TRUE(local) << local.error().message();
  EXPECT_EQ(local->file_name, "my-tools.json");
  EXPECT_EQ(local->name, "my-tools");
  EXPECT_EQ(local->hpath, "$HOUDINI_PACKAGE_PATH/my-tools");
  EXPECT_TRUE(local->load_package_once);
  EXPECT_TRUE(local->show);
  EXPECT_EQ(local->enable, "(houdini_version >= '20.5' and houdini_version < '22')");
  EXPECT_EQ(local->requires_, std::nullopt);
  // Manifest order, which is sorted by key; python dependencies do not appear.
  EXPECT_EQ(local->recommends, (std::vector<std::string>{"base", "util-lib"}));
  EXPECT_EQ(local->hpackage.version, "0.3.0-beta");
  const std::vector<HoudiniEnvSetting> env = {
      {"PKG_MY_TOOLS", V{"$HOUDINI_PACKAGE_PATH/my-tools"}},
      {"MODE", V{"fast"}},
      {"PATH", V{V::List{HoudiniEnvMethod::Prepend, {"$HOUDINI_PACKAGE_PATH/my-tools/bin"}}}},
      {"SPLIT", V{V::Conditional{HoudiniEnvMethod::Append,
                                 {{"houdini_os == 'linux'", "$HOUDINI_PACKAGE_PATH/my-tools/l"}}}}},
  };
  EXPECT_EQ(local->env, env);

  const std::string kJson1 = R"json({
  "name": "my-tools",
  "hpath": "$HOUDINI_PACKAGE_PATH/my-tools",
  "load_package_once": true,
  "show": true,
  "enable": "(houdini_version >= '20.5' and houdini_version < '22')",
  "env": [
    {
      "PKG_MY_TOOLS": "$HOUDINI_PACKAGE_PATH/my-tools"
    },
    {
      "MODE": "fast"
    },
    {
      "PATH": {
        "method": "prepend",
        "value": [
          "$HOUDINI_PACKAGE_PATH/my-tools/bin"
        ]
      }
    },
    {
      "SPLIT": {
        "method": "append",
        "value": [
          {
            "houdini_os == 'linux'": "$HOUDINI_PACKAGE_PATH/my-tools/l"
          }
        ]
      }
    }
  ],
  "recommends": [
    "base",
    "util-lib"
  ],
  "hpackage": {
    "version": "0.3.0-beta"
  }
})json";
  EXPECT_EQ(local_houdini_package_to_json(*local), kJson1);
}

TEST(HoudiniPackageTest, LocalPackageWithoutOptionalMembers) {
  auto local = local_package_houdini_manifest(manifest_of("", "a/x"));
  ASSERT_TRUE(local);
  EXPECT_EQ(local->enable, std::nullopt);
  EXPECT_EQ(local->recommends, std::nullopt);
  const std::string kJson2 = R"json({
  "name": "x",
  "hpath": "$HOUDINI_PACKAGE_PATH/x",
  "load_package_once": true,
  "show": true,
  "env": [
    {
      "PKG_X": "$HOUDINI_PACKAGE_PATH/x"
    }
  ],
  "hpackage": {
    "version": "0.3.0-beta"
  }
})json";
  EXPECT_EQ(local_houdini_package_to_json(*local), kJson2);
}

TEST(HoudiniPackageTest, LocalPackageFailsOnTheFirstBadCondition) {
  auto local = local_package_houdini_manifest(
      manifest_of("[runtime]\n"
                  "A = { method = 'set', value = [{ when = { python = '3.x' }, set = 'a' }] }\n"
                  "B = { method = 'set', value = [{ when = { python = 'banana' }, set = 'b' }] }\n"
                  "C = { method = 'set', value = [{ when = { python = 'bad', install_source = "
                  "'dev' }, set = 'c' }] }\n"));
  ASSERT_FALSE(local);
  EXPECT_EQ(local.error().message(), "invalid python identifier: 3.x");
}

TEST(HoudiniPackageTest, PackageFileJson) {
  EXPECT_EQ(houdini_package_to_json(HoudiniPackage{}), "{}");

  HoudiniPackage package;
  package.hpath = std::vector<std::string>{"$ZEL_PACKAGE_ROOT"};
  package.env = std::vector<HoudiniEnvSetting>{
      {"PYTHONPATH", V{V::List{HoudiniEnvMethod::Prepend, {"$ZEL_PACKAGE_ROOT/python"}}}},
      {"HOUDINI_SCRIPT_PATH", V{V::List{HoudiniEnvMethod::Prepend, {"$ZEL_PACKAGE_ROOT/scripts"}}}},
  };
  package.enable = "houdini_version >= '21' and houdini_version < '22'";
  const std::string kJson3 = R"json({
  "hpath": [
    "$ZEL_PACKAGE_ROOT"
  ],
  "env": [
    {
      "PYTHONPATH": {
        "method": "prepend",
        "value": [
          "$ZEL_PACKAGE_ROOT/python"
        ]
      }
    },
    {
      "HOUDINI_SCRIPT_PATH": {
        "method": "prepend",
        "value": [
          "$ZEL_PACKAGE_ROOT/scripts"
        ]
      }
    }
  ],
  "enable": "houdini_version >= '21' and houdini_version < '22'"
})json";
  EXPECT_EQ(houdini_package_to_json(package), kJson3);

  // Empty lists stay, as [] on one line; strings are escaped with the short forms, '/' and
  // non-ASCII text as they are.
  HoudiniPackage other;
  other.env = std::vector<HoudiniEnvSetting>{
      {"Q", V{"a\"b\\c\n\t\x01/é"}},
      {"R", V{V::Conditional{HoudiniEnvMethod::Replace, {}}}},
  };
  other.requires_ = std::vector<std::string>{};
  other.recommends = std::vector<std::string>{"base"};
  const std::string kJson4 = R"json({
  "env": [
    {
      "Q": "a\"b\\c\n\t\u0001/é"
    },
    {
      "R": {
        "method": "replace",
        "value": []
      }
    }
  ],
  "requires": [],
  "recommends": [
    "base"
  ]
})json";
  EXPECT_EQ(houdini_package_to_json(other), kJson4);
}

} // namespace
} // namespace zel::package
