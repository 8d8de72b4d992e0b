#include "zel/core/project/houdini_emit.hpp"

#include "fakes/capturing_log.hpp"
#include "fakes/files.hpp"
#include "fakes/package_folders.hpp"
#include "fakes/test_folder.hpp"
#include "zel/package/load_manifest.hpp"
#include "zel/package/runtime.hpp"

#include <gtest/gtest.h>

namespace zel::core {
namespace {

namespace fs = std::filesystem;
using base::log::Level;

constexpr std::string_view kTarget = "zel_core::project::houdini_emit";

class HoudiniEmit : public testing::Test {
protected:
  fakes::TestFolder folder_{"emit_"};
  fs::path root_ = folder_.path();
  fs::path packages_ = root_ / "project" / ".zel" / "packages";
  fakes::CapturingLog log_;

  void SetUp() override { fs::create_directories(packages_); }

  InstalledPackage installed(const std::string& path, const std::string& extra = "",
                             const std::map<std::string, std::string>& files = {},
                             bool dev = false) {
    const std::string slug = path.substr(path.find('/') + 1);
    const fs::path folder =
        fakes::write_package(root_ / "store" / (slug + "@1.0.0"), path, "1.0.0", files, extra);
    auto manifest = package::load_manifest(folder / "zel.toml");
    EXPECT_TRUE(manifest) << manifest.error().message();
    return InstalledPackage{"1.0.0", std::move(*manifest), folder, dev};
  }
  // The `[runtime]` table of a project manifest with this text.
  package::RuntimeEnv project_runtime(const std::string& runtime) {
    fakes::write_text(root_ / "project" / "zel.toml",
                      fakes::manifest_text("acme/project", "0.1.0", runtime));
    auto manifest = package::load_manifest(root_ / "project" / "zel.toml");
    EXPECT_TRUE(manifest) << manifest.error().message();
    return manifest->runtime;
  }
  std::vector<std::string> logged(Level level) const { return log_.messages(level, kTarget); }
};

TEST_F(HoudiniEmit, APackageFileNamesItsFolderEnvironmentAndCondition) {
  InstalledPackage tools =
      installed("acme/tools",
                "[compat]\nhoudini = '>=20.5,<22'\n"
                "[python_dependencies]\nnumpy = '>=1.20'\n"
                "[runtime]\nTOOLS_BIN = { method = 'prepend', value = '$ZEL_PACKAGE_ROOT/bin' }\n"
                "TOOLS_NOTE = { method = 'set', value = 'C:\\tools\\x\ttab' }\n",
                {{"python/tools/__init__.py", ""}, {"scripts/123.py", ""}});
  const std::string root = tools.path.string();
  const fs::path site = root_ / "venvs" / "abc" / "lib" / "python3.11" / "site-packages";
  ASSERT_TRUE(write_houdini_manifest(packages_, tools, site, {}));
  EXPECT_EQ(fakes::read_file(packages_ / "acme.tools.json"),
            "{\n"
            "  \"hpath\": [\n"
            "    \"" +
                root +
                "\"\n"
                "  ],\n"
                "  \"env\": [\n"
                "    {\n"
                "      \"PYTHONPATH\": {\n"
                "        \"method\": \"prepend\",\n"
                "        \"value\": [\n"
                "          \"" +
                site.string() +
                "\"\n"
                "        ]\n"
                "      }\n"
                "    },\n"
                "    {\n"
                "      \"PYTHONPATH\": {\n"
                "        \"method\": \"prepend\",\n"
                "        \"value\": [\n"
                "          \"" +
                root +
                "/python\"\n"
                "        ]\n"
                "      }\n"
                "    },\n"
                "    {\n"
                "      \"HOUDINI_SCRIPT_PATH\": {\n"
                "        \"method\": \"prepend\",\n"
                "        \"value\": [\n"
                "          \"" +
                root +
                "/scripts\"\n"
                "        ]\n"
                "      }\n"
                "    },\n"
                "    {\n"
                "      \"TOOLS_BIN\": {\n"
                "        \"method\": \"prepend\",\n"
                "        \"value\": [\n"
                "          \"" +
                root +
                "/bin\"\n"
                "        ]\n"
                "      }\n"
                "    },\n"
                "    {\n"
                "      \"TOOLS_NOTE\": \"C:\\\\tools\\\\x\\ttab\"\n"
                "    }\n"
                "  ],\n"
                "  \"enable\": \"(houdini_version >= '20.5' and houdini_version < '22')\"\n"
                "}");
  EXPECT_EQ(logged(Level::Debug), std::vector<std::string>{"Generated Houdini manifest for tools"});

  // Without Python dependencies the project's environment is not on its path; with no
  // entries at all only `hpath` is written.
  InstalledPackage bare = installed("acme/bare");
  auto record = emit_houdini_package(bare, site, {});
  ASSERT_TRUE(record);
  EXPECT_FALSE(record->env);
  EXPECT_FALSE(record->enable);
  EXPECT_EQ(package::houdini_package_to_json(*record),
            "{\n  \"hpath\": [\n    \"" + bare.path.string() + "\"\n  ]\n}");
}

TEST_F(HoudiniEmit, TheProjectsRuntimeTableOverridesPackageVariables) {
  struct Case {
    std::string package_entry;
    std::string project_entry;
    std::string outcome; // the variable's JSON value, "" when left out, or the error
  };
  const std::string missing = "Required env var 'V' for package 'tools' has no value. Set it in "
                              "this project's [runtime] section in zel.toml.";
  const std::vector<Case> cases = {
      {"V = { method = 'set', value = 'pkg' }", "", "\"pkg\""},
      {"V = { method = 'set', required = true }", "", missing},
      {"V = { method = 'set', value = 'pkg' }", "V = { method = 'set', value = 'proj' }", ""},
      {"V = { method = 'set', required = true }", "V = { method = 'set', value = 'proj' }", ""},
      {"V = { method = 'set', value = 'pkg' }", "V = { method = 'set' }", missing},
      {"V = { method = 'append', value = 'pkg' }", "V = { method = 'append', value = 'proj' }",
       "{\"method\":\"append\",\"value\":[\"pkg\"]}"},
      {"V = { method = 'prepend' }", "V = { method = 'prepend', value = 'proj' }", ""},
      {"V = { method = 'prepend' }", "V = { method = 'append' }", missing},
      {"V = { method = 'set', value = [{ when = { install_source = 'dev' }, set = 'dev-only' }] }",
       "", ""},
  };
  for (const Case& c : cases) {
    InstalledPackage tools = installed("acme/tools", "[runtime]\n" + c.package_entry + "\n");
    auto record = emit_houdini_package(
        tools, std::nullopt,
        project_runtime(c.project_entry.empty() ? "" : "[runtime]\n" + c.project_entry + "\n"));
    std::string outcome;
    if (!record) {
      outcome = record.error().message();
    } else if (record->env) {
      ASSERT_EQ(record->env->size(), 1u);
      package::HoudiniPackage only;
      only.env = record->env;
      const std::string json = package::houdini_package_to_json(only);
      outcome = json;
    }
    if (c.outcome.empty() || c.outcome == missing) {
      EXPECT_EQ(outcome, c.outcome) << c.package_entry << " / " << c.project_entry;
    } else {
      std::string compact;
      for (char ch : outcome)
        if (ch != ' ' && ch != '\n')
          compact += ch;
      EXPECT_NE(compact.find("\"V\":" + c.outcome), std::string::npos)
          << c.package_entry << " / " << c.project_entry << ": " << outcome;
    }
  }

  InstalledPackage bad = installed(
      "acme/tools",
      "[runtime]\nV = { method = 'set', value = [{ when = { python = '3 11' }, set = 'x' }] }\n");
  auto failed = emit_houdini_package(bad, std::nullopt, {});
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message(), "Invalid conditional value for env var 'V' in package "
                                      "'tools': invalid python identifier: 3 11");
}

TEST_F(HoudiniEmit, TheOverridesManifestFollowsTheProjectsRuntimeTable) {
  const fs::path file = packages_ / "~zel-project-overrides.json";
  ASSERT_TRUE(write_project_overrides(packages_, {}));
  EXPECT_FALSE(fs::exists(file));
  EXPECT_TRUE(logged(Level::Debug).empty());

  ASSERT_TRUE(write_project_overrides(
      packages_, project_runtime("[runtime]\nA = { method = 'set', value = '$ZEL_PACKAGE_ROOT/x' "
                                 "}\nB = { method = 'set', required = true }\n")));
  EXPECT_EQ(fakes::read_file(file), "{\n  \"env\": [\n    {\n      \"A\": \"$ZEL_PACKAGE_ROOT/x\"\n"
                                    "    }\n  ]\n}");
  EXPECT_EQ(logged(Level::Warn),
            std::vector<std::string>{"project [runtime] override 'A' references $ZEL_PACKAGE_ROOT, "
                                     "which is undefined at project level and will expand to an "
                                     "empty string"});
  EXPECT_EQ(logged(Level::Debug), std::vector<std::string>{"Generated project overrides manifest"});

  ASSERT_TRUE(write_project_overrides(
      packages_, project_runtime("[runtime]\nB = { method = 'set', required = true }\n")));
  EXPECT_FALSE(fs::exists(file));
  EXPECT_EQ(logged(Level::Debug).back(), "Removed project overrides manifest (nothing to emit)");

  auto failed = write_project_overrides(
      packages_, project_runtime("[runtime]\nC = { method = 'set', value = [{ when = { python = '3 "
                                 "x' }, set = 'x' }] }\n"));
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message(),
            "Invalid conditional value for env var 'C' in package 'the project's zel.toml "
            "[runtime]': invalid python identifier: 3 x");
}

TEST_F(HoudiniEmit, StaleFilesGoAndEverythingElseStays) {
  InstalledPackage tools = installed("acme/tools");
  for (const char* name :
       {"acme.tools.json", "old.pkg.json", "notes.txt", "~zel-project-overrides.json", ".json"})
    fakes::write_text(packages_ / name, "{}");
  fs::create_directories(packages_ / "sub.dir.json");
  ASSERT_TRUE(remove_stale_houdini_manifests(packages_, std::span(&tools, 1)));
  EXPECT_EQ(fakes::names_in(packages_),
            (std::vector<std::string>{"acme.tools.json", "notes.txt", "sub.dir.json",
                                      "~zel-project-overrides.json"}));
  auto removed = logged(Level::Debug);
  std::sort(removed.begin(), removed.end());
  EXPECT_EQ(removed,
            (std::vector<std::string>{
                "Removed stale Houdini manifest: " + (packages_ / ".json").string(),
                "Removed stale Houdini manifest: " + (packages_ / "old.pkg.json").string()}));
  EXPECT_TRUE(remove_stale_houdini_manifests(root_ / "missing", {}));
}

} // namespace
} // namespace zel::core
