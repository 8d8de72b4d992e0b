// Resolving package requests and script sources against a real store and developer links, the
// scripts a package offers, and a package's [runtime] entries as flat rows.
#include <gtest/gtest.h>

#include "desktop/db/dev_packages.hpp"
#include "desktop/db/migration.hpp"
#include "desktop/packages/get_package_scripts.hpp"
#include "desktop/packages/package_env_vars.hpp"
#include "desktop/packages/package_resolver.hpp"
#include "fakes/package_folders.hpp"
#include "fakes/temp_home.hpp"
#include "platform/host.hpp"

namespace desktop::packages {
namespace {

namespace fs = std::filesystem;

struct Resolver : ::testing::Test {
  fakes::TempHome home;
  fs::path store = home.path() / ".zel" / "packages";

  void install(const std::string& folder, const std::string& path, const std::string& version,
               const std::string& extra = "") {
    fakes::write_package(store / folder, path, version, {}, extra);
  }
  // "folder-name version" of what a package request resolves to, or "none".
  std::string resolve(PackageResolver& resolver, std::string_view spec) {
    auto found = resolve_package_spec(resolver, spec);
    if (!found)
      return "none";
    return found->root.filename().string() + " " + found->manifest.package.version +
           (found->dev ? " dev" : "");
  }
};

TEST_F(Resolver, FindsALinkThenTheExactVersionThenTheHighestInstalled) {
  install("tool@1.9.0", "acme/tool", "1.9.0");
  install("tool@1.10.0", "acme/tool", "1.10.0");
  install("beta@1.0.0-beta", "acme/beta", "1.0.0-beta");
  install("beta@1.0.0", "acme/beta", "1.0.0");
  install("odd@1.0", "acme/odd", "1.0");
  install("odd@1.0.0", "acme/odd", "1.0.0");
  const fs::path work = fakes::write_package(home.path() / "work" / "tool", "acme/tool", "9.9.9");
  const fs::path empty = home.path() / "work" / "empty";
  fs::create_directories(empty);
  {
    ASSERT_TRUE(db::init_db());
    auto db = db::open_db();
    ASSERT_TRUE(db);
    ASSERT_TRUE(db::insert_dev_package(*db, "acme/tool", "p1", work.string()));
    ASSERT_TRUE(db::insert_dev_package(*db, "acme/beta", "p1", empty.string()));
  }
  auto linked = open_package_resolver(std::string("p1"));
  ASSERT_TRUE(linked);
  EXPECT_EQ(resolve(*linked, "acme/tool@1.9.0"), "tool 9.9.9 dev");
  EXPECT_EQ(resolve(*linked, "acme/beta"), "beta@1.0.0 1.0.0") << "a link without zel.toml";

  auto resolver = open_package_resolver(std::nullopt);
  ASSERT_TRUE(resolver);
  struct Case {
    std::string_view spec;
    std::string_view found;
  };
  const Case cases[] = {
      {"acme/tool", "tool@1.10.0 1.10.0"},
      {"tool", "tool@1.10.0 1.10.0"},
      {"acme/tool@", "tool@1.10.0 1.10.0"},
      {"other/tool", "none"},
      {"creator/tool@1.9.0", "tool@1.9.0 1.9.0"}, // the store is keyed by slug alone
      {"acme/tool@2.0.0", "none"},
      {"acme/beta", "beta@1.0.0 1.0.0"},
      {"acme/odd", "odd@1.0.0 1.0.0"},
      {"@acme/tool", "none"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(resolve(*resolver, c.spec), c.found) << c.spec;

  // The installed list is read once per resolver.
  install("tool@3.0.0", "acme/tool", "3.0.0");
  EXPECT_EQ(resolve(*resolver, "acme/tool"), "tool@1.10.0 1.10.0");
}

TEST_F(Resolver, ScriptSourcesAndTheScriptsTheyOffer) {
  const std::string os(platform::host().platform_name);
  const std::string other = os == "windows" ? "linux" : "windows";
  install("tool@1.2.0", "acme/tool", "1.2.0",
          "[scripts]\nplain = 'make'\n"
          "unlabelled = { cmd = 'make' }\n"
          "bf_setup = { cmd = 'x', label = 'Setup' }\n"
          "elsewhere = { cmd = [{ when = { os = '" +
              other +
              "' }, set = 'x' }], label = 'Elsewhere' }\n"
              "render = { cmd = 'sh render.sh', label = 'Render', description = 'Renders' }\n"
              "clean = { cmd = [{ when = { os = '" +
              os + "' }, set = 'rm -rf out' }], label = 'Clean' }\n");
  auto listed = read_package_scripts(PackageScriptsInstalled{"acme/tool", "1.2.0"});
  ASSERT_TRUE(listed) << listed.error().message;
  EXPECT_EQ(listed->package_name, "n");
  EXPECT_EQ(listed->package_version, "1.2.0");
  ASSERT_EQ(listed->scripts.size(), 2u); // in the table's (key) order
  EXPECT_EQ(listed->scripts[0].name, "clean");
  EXPECT_EQ(listed->scripts[0].command, "rm -rf out");
  EXPECT_EQ(listed->scripts[1].name, "render");
  EXPECT_EQ(listed->scripts[1].description, "Renders");

  struct Refused {
    PackageScriptsSource source;
    ErrorCode code;
    std::string message;
  };
  const std::string missing = (home.path() / "nowhere").string();
  const Refused refused[] = {
      {PackageScriptsInstalled{"acme/tool", "9.0.0"}, ErrorCode::PackageError,
       "Package acme/tool@9.0.0 is not installed"},
      {PackageScriptsInstalled{"acme/none", ""}, ErrorCode::PackageError,
       "Package acme/none is not installed"},
      {PackageScriptsPath{missing}, ErrorCode::ValidationError, "No zel.toml found at " + missing},
  };
  for (const Refused& r : refused) {
    auto resolved = resolve_source(r.source);
    ASSERT_FALSE(resolved);
    EXPECT_EQ(resolved.error().code, r.code);
    EXPECT_EQ(resolved.error().message, r.message);
  }
  auto newest = resolve_source(PackageScriptsInstalled{"acme/tool", ""});
  ASSERT_TRUE(newest);
  EXPECT_EQ(newest->first, store / "tool@1.2.0");
}

TEST(FlattenPackageEnvVars, PlainValuesAndInstallSourceBranches) {
  auto manifest = ::zel::package::read_manifest_text(fakes::manifest_text("acme/tool", "1.0.0", R"(
[runtime]
DSO = { method = 'prepend', value = [
  { when = { install_source = 'dev' }, set = 'build' },
  { when = { install_source = 'registry' }, set = 'dso' } ] }
FIRST = { method = 'append', value = [{ when = {}, set = 'any' }, { when = { install_source = 'dev' }, set = 'dev' }] }
GATED = { method = 'set', value = [{ when = { install_source = 'dev', os = 'windows' }, set = 'x' }] }
EMPTY = { method = 'set', value = '', required = true }
NOVALUE = { method = 'append', required = false }
ROOT = { method = 'set', value = '$ZEL_PACKAGE_ROOT/python:${ZEL_PACKAGE_ROOT}:$ZEL_PACKAGE_ROOTS' }
)"));
  ASSERT_TRUE(manifest) << manifest.error().message;
  const auto rows = [&](bool expand, bool dev) {
    std::vector<PackageEnvVar> out;
    flatten_package_env_vars(*manifest, "/r", expand, dev, out);
    std::string text;
    for (const auto& row : out)
      text += row.key + "=" + row.value + "/" + row.method + (row.required ? "!" : "") + ";";
    return text;
  };
  EXPECT_EQ(rows(false, false), "DSO=dso/prepend;EMPTY=/set!;FIRST=any/append;NOVALUE=/append!;"
                                "ROOT=$ZEL_PACKAGE_ROOT/python:${ZEL_PACKAGE_ROOT}:"
                                "$ZEL_PACKAGE_ROOTS/set;");
  EXPECT_EQ(rows(true, true), "DSO=build/prepend;EMPTY=/set!;FIRST=any/append;NOVALUE=/append!;"
                              "ROOT=/r/python:${ZEL_PACKAGE_ROOT}:/rS/set;");
}

} // namespace
} // namespace desktop::packages
