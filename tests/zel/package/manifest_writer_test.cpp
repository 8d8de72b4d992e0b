#include "zel/package/manifest_writer.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "zel/package/load_manifest.hpp"

namespace zel::package {
namespace {

constexpr std::string_view kPackageText = "[package]\n"
                                          "path = \"acme/rig\"\n"
                                          "name = \"Rig\"\n"
                                          "version = \"1.0\"\n";

HoudiniRange range(std::string text) {
  return parse_houdini_range(std::move(text)).value();
}

PackageManifest minimal() {
  return PackageManifest{
      .package = {.path = parse_package_path("acme/rig").value(), .name = "Rig", .version = "1.0"},
      .compat = {}};
}

std::string with_package(std::string_view rest) {
  return std::string(kPackageText) + "\n" + std::string(rest);
}

EnvValue branches(std::vector<EnvValueBranch> list) {
  return EnvValue{std::move(list)};
}

TEST(ManifestWriter, OnlyTheRequiredPackageKeys) {
  EXPECT_EQ(manifest_to_toml(minimal()), kPackageText);
}

TEST(ManifestWriter, NewPackageManifest) {
  PackageManifest m = minimal();
  m.package.description = "A rig";
  m.package.authors = {"Ann <ann@acme.test>"};
  m.package.license = "MIT";
  m.package.readme = "README.md";
  m.package.keywords = {"houdini"};
  m.compat.houdini = range("^21");
  EXPECT_EQ(manifest_to_toml(m), "[package]\n"
                                 "path = \"acme/rig\"\n"
                                 "name = \"Rig\"\n"
                                 "version = \"1.0\"\n"
                                 "description = \"A rig\"\n"
                                 "authors = [\"Ann <ann@acme.test>\"]\n"
                                 "license = \"MIT\"\n"
                                 "readme = \"README.md\"\n"
                                 "keywords = [\"houdini\"]\n"
                                 "\n"
                                 "[compat]\n"
                                 "houdini = \"^21\"\n");
}

TEST(ManifestWriter, EveryPackageAndCompatKeyInOrder) {
  PackageManifest m = minimal();
  m.package.categories = {"rigging"};
  m.package.keywords = {"a", "b"};
  m.package.documentation = "https://docs";
  m.package.repository = "https://repo";
  m.package.homepage = "https://home";
  m.package.readme = "README.md";
  m.package.license = "MIT";
  m.package.authors = {"Ann", "Bob"};
  m.package.description = "d";
  m.compat.platforms = {PackagePlatform::WindowsX86_64, PackagePlatform::Universal};
  EXPECT_EQ(manifest_to_toml(m), std::string(kPackageText) + "description = \"d\"\n"
                                                             "authors = [\n"
                                                             "    \"Ann\",\n"
                                                             "    \"Bob\",\n"
                                                             "]\n"
                                                             "license = \"MIT\"\n"
                                                             "readme = \"README.md\"\n"
                                                             "homepage = \"https://home\"\n"
                                                             "repository = \"https://repo\"\n"
                                                             "documentation = \"https://docs\"\n"
                                                             "keywords = [\n"
                                                             "    \"a\",\n"
                                                             "    \"b\",\n"
                                                             "]\n"
                                                             "categories = [\"rigging\"]\n"
                                                             "\n"
                                                             "[compat]\n"
                                                             "platforms = [\n"
                                                             "    \"windows-x86_64\",\n"
                                                             "    \"universal\",\n"
                                                             "]\n");
}

TEST(ManifestWriter, DependencyForms) {
  PackageManifest m = minimal();
  m.dependencies.insert_or_assign("b/table", {DependencySpec::Registry{"^2", {}, true}});
  m.dependencies.insert_or_assign("a/bare", {DependencySpec::Registry{"^1"}});
  m.dependencies.insert_or_assign("c/path", {DependencySpec::Path{"../c"}});
  m.dependencies.insert_or_assign("d/link", {DependencySpec::Path{"../d", true, true}});
  m.dependencies.insert_or_assign("e/url", {DependencySpec::Url{"https://x/e.zip", "1.0"}});
  m.dependencies.insert_or_assign("f/named", {DependencySpec::Registry{"^3", "studio"}});
  m.registries = {{"studio", "https://r", RegistryType::Git}, {"b", "https://b"}};
  EXPECT_EQ(manifest_to_toml(m), with_package("[[registries]]\n"
                                              "name = \"studio\"\n"
                                              "url = \"https://r\"\n"
                                              "type = \"git\"\n"
                                              "\n"
                                              "[[registries]]\n"
                                              "name = \"b\"\n"
                                              "url = \"https://b\"\n"
                                              "type = \"api\"\n"
                                              "\n"
                                              "[dependencies]\n"
                                              "\"a/bare\" = \"^1\"\n"
                                              "\n"
                                              "[dependencies.\"b/table\"]\n"
                                              "version = \"^2\"\n"
                                              "optional = true\n"
                                              "\n"
                                              "[dependencies.\"c/path\"]\n"
                                              "path = \"../c\"\n"
                                              "optional = false\n"
                                              "\n"
                                              "[dependencies.\"d/link\"]\n"
                                              "path = \"../d\"\n"
                                              "optional = true\n"
                                              "link = true\n"
                                              "\n"
                                              "[dependencies.\"e/url\"]\n"
                                              "url = \"https://x/e.zip\"\n"
                                              "version = \"1.0\"\n"
                                              "optional = false\n"
                                              "\n"
                                              "[dependencies.\"f/named\"]\n"
                                              "version = \"^3\"\n"
                                              "registry = \"studio\"\n"
                                              "optional = false\n"));
}

TEST(ManifestWriter, SectionsOfOnlyTablesHaveNoHeader) {
  PackageManifest m = minimal();
  m.dependencies.insert_or_assign("a/x", {DependencySpec::Path{"../x"}});
  m.python_dependencies.insert_or_assign("rich", {DetailedPythonDependency{}});
  m.scripts.entries.insert_or_assign("s", {ScriptEnv{.cmd = {"run"}}});
  EXPECT_EQ(manifest_to_toml(m), with_package("[dependencies.\"a/x\"]\n"
                                              "path = \"../x\"\n"
                                              "optional = false\n"
                                              "\n"
                                              "[python_dependencies.rich]\n"
                                              "\n"
                                              "[scripts.s]\n"
                                              "cmd = \"run\"\n"));
}

TEST(ManifestWriter, PythonDependencies) {
  PackageManifest m = minimal();
  m.python_dependencies.insert_or_assign(
      "rich", {DetailedPythonDependency{.version = "13", .extras = {{}}, .optional = false}});
  m.python_dependencies.insert_or_assign("numpy", {std::string(">=1.0")});
  m.python_dependencies.insert_or_assign(
      "attrs", {DetailedPythonDependency{.extras = {{"a", "b"}}, .optional = true}});
  EXPECT_EQ(manifest_to_toml(m), with_package("[python_dependencies]\n"
                                              "numpy = \">=1.0\"\n"
                                              "\n"
                                              "[python_dependencies.rich]\n"
                                              "version = \"13\"\n"
                                              "optional = false\n"
                                              "extras = []\n"
                                              "\n"
                                              "[python_dependencies.attrs]\n"
                                              "optional = true\n"
                                              "extras = [\n"
                                              "    \"a\",\n"
                                              "    \"b\",\n"
                                              "]\n"));
}

TEST(ManifestWriter, RuntimeValues) {
  PackageManifest m = minimal();
  m.runtime.insert_or_assign(
      "HOUDINI_PATH",
      {EnvMethod::Prepend,
       branches({{.when = {.os = OsKey::Windows}, .set = "C:/x"}, {.set = "/x"}}), true});
  m.runtime.insert_or_assign("EMPTY", {EnvMethod::Append, branches({}), false});
  m.runtime.insert_or_assign("NONE", {EnvMethod::Set, std::nullopt, true});
  m.runtime.insert_or_assign("PLAIN", {EnvMethod::Set, EnvValue{"v"}, false});
  m.runtime.insert_or_assign("FULL", {EnvMethod::Set,
                                      branches({{.when = {.houdini = range(">=20.5,<22"),
                                                          .os = OsKey::Linux,
                                                          .python = "3.11",
                                                          .install_source = InstallSource::Dev},
                                                 .set = "a"}}),
                                      false});
  EXPECT_EQ(manifest_to_toml(m), with_package("[runtime.HOUDINI_PATH]\n"
                                              "method = \"prepend\"\n"
                                              "required = true\n"
                                              "\n"
                                              "[[runtime.HOUDINI_PATH.value]]\n"
                                              "set = \"C:/x\"\n"
                                              "\n"
                                              "[runtime.HOUDINI_PATH.value.when]\n"
                                              "os = \"windows\"\n"
                                              "\n"
                                              "[[runtime.HOUDINI_PATH.value]]\n"
                                              "set = \"/x\"\n"
                                              "\n"
                                              "[runtime.EMPTY]\n"
                                              "method = \"append\"\n"
                                              "value = []\n"
                                              "\n"
                                              "[runtime.NONE]\n"
                                              "method = \"set\"\n"
                                              "required = true\n"
                                              "\n"
                                              "[runtime.PLAIN]\n"
                                              "method = \"set\"\n"
                                              "value = \"v\"\n"
                                              "\n"
                                              "[runtime.FULL]\n"
                                              "method = \"set\"\n"
                                              "\n"
                                              "[[runtime.FULL.value]]\n"
                                              "set = \"a\"\n"
                                              "\n"
                                              "[runtime.FULL.value.when]\n"
                                              "houdini = \">=20.5,<22\"\n"
                                              "os = \"linux\"\n"
                                              "python = \"3.11\"\n"
                                              "install_source = \"dev\"\n"));
}

TEST(ManifestWriter, StageOfOnePlatformRuleHasOnlyTheRuleTable) {
  PackageManifest m = minimal();
  m.stage.platform.insert_or_assign("windows-x86_64", {{{"bin/*.dll", "dso"}}});
  EXPECT_EQ(manifest_to_toml(m), with_package("[[stage.platform.windows-x86_64.place]]\n"
                                              "from = \"bin/*.dll\"\n"
                                              "to = \"dso\"\n"));
}

TEST(ManifestWriter, StageWithProfiles) {
  PackageManifest m = minimal();
  m.stage.exclude = {"*.tmp"};
  m.stage.prepack = {"build", "docs"};
  m.stage.output_dir = "dist";
  m.stage.platform.insert_or_assign("linux-x86_64", {});
  m.stage.platform.insert_or_assign("macos-aarch64", {{{"a", "b"}, {"c", "d"}}});
  m.stage.profile.insert_or_assign(
      "release", {.include = {"x"}, .platform = {{"windows-x86_64", {{{"bin/*.dll", "dso"}}}}}});
  m.stage.profile.insert_or_assign("bare", {});
  m.stage.profile.insert_or_assign("rules-only", {.platform = {{"universal", {}}}});
  EXPECT_EQ(manifest_to_toml(m), with_package("[stage]\n"
                                              "output_dir = \"dist\"\n"
                                              "prepack = [\n"
                                              "    \"build\",\n"
                                              "    \"docs\",\n"
                                              "]\n"
                                              "exclude = [\"*.tmp\"]\n"
                                              "\n"
                                              "[stage.platform.linux-x86_64]\n"
                                              "\n"
                                              "[[stage.platform.macos-aarch64.place]]\n"
                                              "from = \"a\"\n"
                                              "to = \"b\"\n"
                                              "\n"
                                              "[[stage.platform.macos-aarch64.place]]\n"
                                              "from = \"c\"\n"
                                              "to = \"d\"\n"
                                              "\n"
                                              "[stage.profile.release]\n"
                                              "include = [\"x\"]\n"
                                              "\n"
                                              "[[stage.profile.release.platform.windows-x86_64."
                                              "place]]\n"
                                              "from = \"bin/*.dll\"\n"
                                              "to = \"dso\"\n"
                                              "\n"
                                              "[stage.profile.bare]\n"
                                              "\n"
                                              "[stage.profile.rules-only.platform.universal]\n"));
}

TEST(ManifestWriter, ScriptsAndOperators) {
  PackageManifest m = minimal();
  m.scripts.entries.insert_or_assign(
      "multi", {ScriptEnv{.cmd = branches({{.when = {.os = OsKey::Windows}, .set = "a.bat"},
                                           {.set = "a.sh"}})}});
  m.scripts.entries.insert_or_assign("build", {std::string("make")});
  m.scripts.entries.insert_or_assign("tool", {ScriptEnv{.cmd = {"python x.py"},
                                                        .python = "3.11",
                                                        .requirements = {"rich"},
                                                        .label = "Tool",
                                                        .description = "Runs",
                                                        .package_env = true}});
  m.scripts.entries.insert_or_assign("none", {ScriptEnv{.cmd = branches({})}});
  m.operators = {
      {OperatorKind::Hda, "acme::rig::1.0", "Sop", "Rig", "Acme", "SOP_rig",
       OperatorSource{"otls/rig.hda"}},
      {.kind = OperatorKind::Dso,
       .type_name = "x",
       .category = "Object",
       .source = OperatorSource{OperatorSource::PerPlatform{{"windows-x86_64", "x.dll"},
                                                            {"linux-x86_64", "x.so"}}}},
      {.type_name = "y",
       .category = "Sop",
       .source = OperatorSource{OperatorSource::PerPlatform{}}},
  };
  EXPECT_EQ(manifest_to_toml(m), with_package("[scripts]\n"
                                              "build = \"make\"\n"
                                              "\n"
                                              "[[scripts.multi.cmd]]\n"
                                              "set = \"a.bat\"\n"
                                              "\n"
                                              "[scripts.multi.cmd.when]\n"
                                              "os = \"windows\"\n"
                                              "\n"
                                              "[[scripts.multi.cmd]]\n"
                                              "set = \"a.sh\"\n"
                                              "\n"
                                              "[scripts.tool]\n"
                                              "cmd = \"python x.py\"\n"
                                              "python = \"3.11\"\n"
                                              "requirements = [\"rich\"]\n"
                                              "label = \"Tool\"\n"
                                              "description = \"Runs\"\n"
                                              "package-env = true\n"
                                              "\n"
                                              "[scripts.none]\n"
                                              "cmd = []\n"
                                              "\n"
                                              "[[operators]]\n"
                                              "kind = \"hda\"\n"
                                              "type_name = \"acme::rig::1.0\"\n"
                                              "category = \"Sop\"\n"
                                              "label = \"Rig\"\n"
                                              "tab_submenu = \"Acme\"\n"
                                              "icon = \"SOP_rig\"\n"
                                              "source = \"otls/rig.hda\"\n"
                                              "\n"
                                              "[[operators]]\n"
                                              "kind = \"dso\"\n"
                                              "type_name = \"x\"\n"
                                              "category = \"Object\"\n"
                                              "\n"
                                              "[operators.source]\n"
                                              "windows-x86_64 = \"x.dll\"\n"
                                              "linux-x86_64 = \"x.so\"\n"
                                              "\n"
                                              "[[operators]]\n"
                                              "kind = \"hda\"\n"
                                              "type_name = \"y\"\n"
                                              "category = \"Sop\"\n"
                                              "\n"
                                              "[operators.source]\n"));
}

// The maps of a manifest as a reader gives them back: keys in ascending byte order.
template <class V> base::codec::OrderedMap<V> sorted(const base::codec::OrderedMap<V>& map) {
  std::vector<std::pair<std::string, V>> entries(map.begin(), map.end());
  std::ranges::stable_sort(entries, {}, &std::pair<std::string, V>::first);
  base::codec::OrderedMap<V> out;
  for (auto& [key, value] : entries)
    out.insert_or_assign(key, value);
  return out;
}

PackageManifest as_read_back(PackageManifest m) {
  m.dependencies = sorted(m.dependencies);
  m.python_dependencies = sorted(m.python_dependencies);
  m.runtime = sorted(m.runtime);
  m.scripts.entries = sorted(m.scripts.entries);
  m.stage.platform = sorted(m.stage.platform);
  m.stage.profile = sorted(m.stage.profile);
  for (const auto& [name, rules] : m.stage.profile) {
    StageProfileRules copy = rules;
    copy.platform = sorted(copy.platform);
    m.stage.profile.insert_or_assign(name, copy);
  }
  for (OperatorDecl& op : m.operators) {
    if (op.source) {
      if (auto* map = std::get_if<OperatorSource::PerPlatform>(&op.source->value))
        *map = sorted(*map);
    }
  }
  return m;
}

PackageManifest every_section() {
  PackageManifest m = minimal();
  m.package.description = "Rigs \"and\" tools\nfor C:\\studio";
  m.package.authors = {"Ann", "Bob"};
  m.package.license = "MIT";
  m.package.keywords = {"rig"};
  m.package.categories = {"a", "b", "c"};
  m.package.homepage = "https://acme.test";
  m.compat.houdini = range(">=20.5,<22");
  m.compat.platforms = {PackagePlatform::LinuxX86_64, PackagePlatform::LinuxX86_64,
                        PackagePlatform::WindowsX86_64};
  m.stage.output_dir = "out";
  m.stage.include = {"otls/**", "python/**"};
  m.stage.platform.insert_or_assign("windows-x86_64", {{{"bin/*.dll", "dso"}}});
  m.stage.platform.insert_or_assign("linux-x86_64", {});
  m.stage.profile.insert_or_assign(
      "z", {.prepack = {"b"}, .platform = {{"b", {{{"1", "2"}}}}, {"a", {}}}});
  m.stage.profile.insert_or_assign("a", {});
  m.registries = {{"studio", "https://r", RegistryType::Git}, {"pub", "https://p"}};
  m.dependencies.insert_or_assign("z/last", {DependencySpec::Registry{"^1"}});
  m.dependencies.insert_or_assign("b/x", {DependencySpec::Url{"https://x", "", true}});
  m.dependencies.insert_or_assign("a/y", {DependencySpec::Path{"../y", false, true}});
  m.dependencies.insert_or_assign("m/n", {DependencySpec::Registry{"*", "studio", true}});
  m.python_dependencies.insert_or_assign("zz", {std::string("==1")});
  m.python_dependencies.insert_or_assign("aa", {DetailedPythonDependency{}});
  m.python_dependencies.insert_or_assign(
      "Mm", {DetailedPythonDependency{.version = "1", .extras = {{}}, .optional = false}});
  m.runtime.insert_or_assign(
      "B",
      {EnvMethod::Append,
       branches({{.when = {.install_source = InstallSource::Registry}, .set = "1"}, {.set = ""}}),
       true});
  m.runtime.insert_or_assign("A", {EnvMethod::Prepend, EnvValue{"$HIP/x"}, false});
  m.runtime.insert_or_assign("C", {EnvMethod::Set, branches({}), false});
  m.runtime.insert_or_assign("D", {EnvMethod::Set, std::nullopt, false});
  m.scripts.entries.insert_or_assign("z", {std::string("echo z")});
  m.scripts.entries.insert_or_assign(
      "b", {ScriptEnv{.cmd = branches({{.when = {.python = "3.11"}, .set = "x"}}),
                      .requirements = {"a", "b"},
                      .package_env = true}});
  m.scripts.entries.insert_or_assign("a", {ScriptEnv{.cmd = {"y"}, .label = "Y"}});
  m.operators = {
      {OperatorKind::Dso,
       "t",
       "Sop",
       {},
       {},
       {},
       OperatorSource{OperatorSource::PerPlatform{{"z", "1"}, {"a", "2"}}}},
      {OperatorKind::Hda, "u", "Object", "U", {}, {}, std::nullopt},
  };
  return m;
}

// Keys and strings that cannot stand bare, everywhere a map key is written.
PackageManifest awkward_keys() {
  PackageManifest m = minimal();
  m.package.name = "Tab\there 'q' \xe2\x9c\x93";
  m.stage.platform.insert_or_assign("odd key", {{{"a\\b", "c\"d"}}});
  m.stage.profile.insert_or_assign("p.q", {.exclude = {"\x01"}});
  m.dependencies.insert_or_assign("", {DependencySpec::Registry{"^1"}});
  m.dependencies.insert_or_assign("sp ace", {DependencySpec::Path{"p"}});
  m.python_dependencies.insert_or_assign("a.b", {std::string("1")});
  m.runtime.insert_or_assign("caf\xc3\xa9", {EnvMethod::Set, EnvValue{"\r\n"}, false});
  m.scripts.entries.insert_or_assign("#x", {std::string("=")});
  m.scripts.entries.insert_or_assign("[y]", {ScriptEnv{.cmd = {"z"}}});
  m.operators = {{.type_name = "t",
                  .category = "c",
                  .source = OperatorSource{OperatorSource::PerPlatform{{"\"", "'"}}}}};
  return m;
}

// Text with a quote or a backslash but nothing that needs escaping is written single-quoted;
// a tab is escaped like the other control characters.
TEST(ManifestWriter, StringsTakeTheFormThatNeedsNoEscapes) {
  PackageManifest m = minimal();
  m.package.description = "tab\there";
  m.package.readme = "C:\\Users\\rig";
  m.package.license = "say \"hi\"";
  m.package.homepage = "it's \\";
  m.stage.output_dir = "C:\\out\tdir";
  const std::string text = manifest_to_toml(m);
  EXPECT_EQ(text, std::string(kPackageText) + "description = \"tab\\there\"\n"
                                              "license = 'say \"hi\"'\n"
                                              "readme = 'C:\\Users\\rig'\n"
                                              "homepage = \"it's \\\\\"\n"
                                              "\n"
                                              "[stage]\n"
                                              "output_dir = \"C:\\\\out\\tdir\"\n");
  auto read = read_manifest_text(text);
  ASSERT_TRUE(read) << base::toml::render_read_error(read.error(), text);
  EXPECT_EQ(*read, m);
}

TEST(ManifestWriter, SectionsInDeclaredOrder) {
  const std::string text = manifest_to_toml(every_section());
  const std::string_view headers[] = {
      "[package]\n",      "[compat]\n",       "[stage]\n",
      "[[registries]]\n", "[dependencies]\n", "[python_dependencies]\n",
      "[runtime.",        "[scripts]\n",      "[[operators]]\n",
  };
  std::size_t last = 0;
  for (std::string_view header : headers) {
    const std::size_t at = text.find(header);
    ASSERT_NE(at, std::string::npos) << header;
    EXPECT_GE(at, last) << header;
    last = at;
  }
  EXPECT_TRUE(text.starts_with("[package]\n"));
  EXPECT_TRUE(text.ends_with("\n") && !text.ends_with("\n\n"));
  EXPECT_EQ(text.find("\n\n\n"), std::string::npos);
}

TEST(ManifestWriter, WrittenTextReadsBackTheSameManifest) {
  const PackageManifest cases[] = {minimal(), every_section(), awkward_keys()};
  for (const PackageManifest& m : cases) {
    const std::string text = manifest_to_toml(m);
    SCOPED_TRACE(text);
    auto read = read_manifest_text(text);
    ASSERT_TRUE(read) << base::toml::render_read_error(read.error(), text);
    EXPECT_EQ(*read, as_read_back(m));
    EXPECT_EQ(manifest_to_toml(*read), manifest_to_toml(as_read_back(m)));
  }
}

// A manifest written by hand, in whatever TOML form, writes out in the fixed layout; reading
// that and writing it again changes nothing.
TEST(ManifestWriter, ManifestFromAFileWritesStably) {
  const auto dir = std::filesystem::temp_directory_path() /
                   ("zel-manifest-writer-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto path = dir / "zel.toml";
  std::ofstream(path, std::ios::binary)
      << "compat = { platforms = ['linux-x86_64'] }\n"
         "[package]\npath = 'acme/rig'\nname = 'Rig'\nversion = '1.0'\n"
         "authors = ['x']\n"
         "[runtime]\n"
         "b = { method = 'set', value = [{ set = 'w', when = { os = 'windows' } }] }\n"
         "a.method = 'append'\n"
         "a.value = 'v'\n"
         "[dependencies]\n"
         "'b/x' = { version = '^1', optional = true }\n"
         "'a/y' = '^2'\n"
         "[scripts.s]\ncmd = 'go'\n"
         "[stage.platform.universal]\nplace = [{ from = 'a', to = 'b' }]\n";
  auto loaded = load_manifest(path);
  std::filesystem::remove_all(dir);
  ASSERT_TRUE(loaded) << loaded.error().message();

  const std::string text = manifest_to_toml(*loaded);
  EXPECT_EQ(text, with_package("[compat]\n"
                               "platforms = [\"linux-x86_64\"]\n"
                               "\n"
                               "[[stage.platform.universal.place]]\n"
                               "from = \"a\"\n"
                               "to = \"b\"\n"
                               "\n"
                               "[dependencies]\n"
                               "\"a/y\" = \"^2\"\n"
                               "\n"
                               "[dependencies.\"b/x\"]\n"
                               "version = \"^1\"\n"
                               "optional = true\n"
                               "\n"
                               "[runtime.a]\n"
                               "method = \"append\"\n"
                               "value = \"v\"\n"
                               "\n"
                               "[runtime.b]\n"
                               "method = \"set\"\n"
                               "\n"
                               "[[runtime.b.value]]\n"
                               "set = \"w\"\n"
                               "\n"
                               "[runtime.b.value.when]\n"
                               "os = \"windows\"\n"
                               "\n"
                               "[scripts.s]\n"
                               "cmd = \"go\"\n")
                      .insert(kPackageText.size(), "authors = [\"x\"]\n"));
  auto again = read_manifest_text(text);
  ASSERT_TRUE(again) << base::toml::render_read_error(again.error(), text);
  EXPECT_EQ(*again, *loaded);
  EXPECT_EQ(manifest_to_toml(*again), text);
}

} // namespace
} // namespace zel::package
