// The new package: its manifest, the package.json of the scaffold, and the folders and starter
// files of full and bare mode.
#include <gtest/gtest.h>

#include "zel/package/manifest_writer.hpp"
#include "zel/package/scaffold.hpp"

namespace zel::package {
namespace {

PackageManifest new_manifest(std::optional<std::string> description = std::nullopt,
                             std::optional<std::string> license = std::nullopt) {
  return new_package_manifest(parse_package_path("acme/my-tools").value(), "My Tools", "0.1.0",
                              std::move(description), {"Ann", "Bo"}, std::move(license));
}

TEST(ScaffoldTest, NewManifest) {
  const PackageManifest manifest = new_manifest("Rigging tools", "Apache-2.0");
  const PackageInfo& info = manifest.package;
  EXPECT_EQ(info.path.text(), "acme/my-tools");
  EXPECT_EQ(info.name, "My Tools");
  EXPECT_EQ(info.version, "0.1.0");
  EXPECT_EQ(info.description, "Rigging tools");
  EXPECT_EQ(info.authors, (std::vector<std::string>{"Ann", "Bo"}));
  EXPECT_EQ(info.license, "Apache-2.0");
  EXPECT_EQ(info.readme, "README.md");
  EXPECT_EQ(info.keywords, std::vector<std::string>{"houdini"});
  EXPECT_TRUE(info.categories.empty());
  EXPECT_EQ(info.homepage, std::nullopt);
  ASSERT_TRUE(manifest.compat.houdini);
  EXPECT_EQ(manifest.compat.houdini->text(), "^21");
  EXPECT_TRUE(manifest.compat.platforms.empty());
  EXPECT_TRUE(manifest.runtime.empty());
  EXPECT_TRUE(manifest.dependencies.empty());
  // What the scaffold writes reads back as the same manifest.
  auto back = read_manifest_text(manifest_to_toml(manifest));
  ASSERT_TRUE(back) << back.error().message;
  EXPECT_EQ(*back, manifest);
}

TEST(ScaffoldTest, FullMode) {
  const PackageManifest manifest = new_manifest();
  const PackageTemplate scaffold = render_package_template(manifest, false);
  EXPECT_FALSE(scaffold.bare);
  EXPECT_EQ(scaffold.directories,
            (std::vector<std::string>{"otls", "python", "scripts", "presets", "config", "tests"}));
  std::vector<std::string> paths;
  for (const auto& [path, text] : scaffold.files)
    paths.push_back(path);
  EXPECT_EQ(paths,
            (std::vector<std::string>{".gitignore", "README.md", "config/.gitkeep", "otls/.gitkeep",
                                      "package.json", "presets/.gitkeep", "python/__init__.py",
                                      "scripts/.gitkeep", "tests/.gitkeep", "zel.toml"}));
  for (const auto* keep : {"otls/.gitkeep", "config/.gitkeep", "tests/.gitkeep"})
    EXPECT_EQ(scaffold.files.at(keep), "");
  EXPECT_EQ(scaffold.files.at("zel.toml"), manifest_to_toml(manifest));

  const std::string package_json = R"json({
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
  EXPECT_EQ(scaffold.files.at("package.json"), package_json);

  const std::string readme =
      "# My Tools\n\nA Houdini package\n\n## Installation\n\n"
      "Add \"acme/my-tools\" to the [dependencies] of your package's zel.toml, "
      "then install:\n\n```bash\nzel install\n```\n\n"
      "## Usage\n\nThis package provides Houdini assets and tools for "
      "enhanced workflow capabilities.\n\n## Development\n\n"
      "### Building\n\n```bash\nzel build\n```\n\n### Testing\n\n"
      "```bash\nzel build --profile test\n```\n\n## License\n\nMIT\n";
  EXPECT_EQ(scaffold.files.at("README.md"), readme);
  EXPECT_EQ(scaffold.files.at("python/__init__.py"),
            "\"\"\"\nHoudini package Python module.\n\"\"\"\n\n__version__ = \"1.0.0\"\n");
  const std::string& ignore = scaffold.files.at(".gitignore");
  EXPECT_TRUE(ignore.starts_with("# Python\n__pycache__/\n*.py[cod]\n*$py.class\n"));
  EXPECT_NE(ignore.find("MANIFEST\n\n# Houdini\n*.hip.bak\n"), std::string::npos);
  EXPECT_NE(ignore.find("*.log\n\n# ZEL\n.zel/\n*.zel-lock\n\n# IDE\n.vscode/\n"),
            std::string::npos);
  EXPECT_TRUE(ignore.ends_with("*.swo\n\n# OS\n.DS_Store\nThumbs.db\n"));
}

TEST(ScaffoldTest, ReadmeTakesDescriptionAndLicense) {
  const auto scaffold = render_package_template(new_manifest("Rigs", "GPL-3.0"), false);
  const std::string& readme = scaffold.files.at("README.md");
  EXPECT_TRUE(readme.starts_with("# My Tools\n\nRigs\n\n"));
  EXPECT_TRUE(readme.ends_with("## License\n\nGPL-3.0\n"));
}

TEST(ScaffoldTest, BareMode) {
  const PackageManifest manifest = new_manifest();
  const PackageTemplate scaffold = render_package_template(manifest, true);
  EXPECT_TRUE(scaffold.bare);
  EXPECT_TRUE(scaffold.directories.empty());
  ASSERT_EQ(scaffold.files.size(), 1u);
  EXPECT_EQ(scaffold.files.at("zel.toml"), manifest_to_toml(manifest));
}

TEST(ScaffoldTest, PackageFileFollowsTheManifest) {
  PackageManifest manifest = new_manifest();
  manifest.compat.houdini.reset();
  manifest.runtime.insert_or_assign(
      "PATH", ManifestEnvEntry{EnvMethod::Append, EnvValue{"$ZEL_PACKAGE_ROOT/bin"}});
  manifest.runtime.insert_or_assign("UNSET", ManifestEnvEntry{EnvMethod::Set});
  auto package = template_houdini_package(manifest);
  ASSERT_TRUE(package);
  EXPECT_EQ(package->enable, std::nullopt);
  EXPECT_EQ(package->requires_, std::nullopt);
  EXPECT_EQ(package->recommends, std::nullopt);
  ASSERT_TRUE(package->env);
  ASSERT_EQ(package->env->size(), 3u);
  EXPECT_EQ((*package->env)[0].name, "PYTHONPATH");
  EXPECT_EQ((*package->env)[1].name, "HOUDINI_SCRIPT_PATH");
  // The placeholder stays for the package store to resolve.
  EXPECT_EQ((*package->env)[2],
            (HoudiniEnvSetting{"PATH", HoudiniEnvValue{HoudiniEnvValue::List{
                                           HoudiniEnvMethod::Append, {"$ZEL_PACKAGE_ROOT/bin"}}}}));

  Condition bad_python;
  bad_python.python = "3.x";
  manifest.runtime.insert_or_assign(
      "PY", ManifestEnvEntry{EnvMethod::Set, EnvValue{EnvValue::Branches{{bad_python, "p"}}}});
  auto failed = template_houdini_package(manifest);
  ASSERT_FALSE(failed);
  EXPECT_EQ(fmt_condition_error(failed.error()), "invalid python identifier: 3.x");
}

} // namespace
} // namespace zel::package
