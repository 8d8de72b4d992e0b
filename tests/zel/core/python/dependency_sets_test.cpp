#include "zel/core/python/dependency_collection.hpp"
#include "zel/core/python/houdini_python.hpp"
#include "zel/core/python/requirements_file.hpp"
#include "zel/core/python/resolved_set.hpp"
#include "zel/core/python/venv_dirs.hpp"

#include "base/fs/read_text_file.hpp"
#include "fakes/capturing_log.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fmt/format.h>
#include <string>
#include <vector>

namespace zel::core {
namespace {

namespace fs = std::filesystem;

constexpr PythonVersion k311{3, 11, std::nullopt};
constexpr PythonVersion k313{3, 13, std::nullopt};

package::PackageManifest manifest(std::string_view rest) {
  auto read = package::read_manifest_text(
      "[package]\npath = 'acme/rig'\nname = 'Rig'\nversion = '1.0'\n" + std::string(rest));
  EXPECT_TRUE(read) << read.error().message;
  return std::move(read).value();
}

TEST(HoudiniPython, MapsTheSupportedLines) {
  for (std::string_view text :
       {"20.5", "20.5.123", "20.10", "20.05", "21", "21.0", "+21", "21.x"}) {
    auto version = python_version_for_houdini(text);
    ASSERT_TRUE(version) << text;
    EXPECT_EQ(*version, k311) << text;
  }
  for (std::string_view text : {"22.0", "22"})
    EXPECT_EQ(python_version_for_houdini(text).value(), k313) << text;

  for (std::string_view text : {"20", "20.0", "20.4", "20.x", "19.5", "23.0", "0"}) {
    auto version = python_version_for_houdini(text);
    ASSERT_FALSE(version) << text;
    EXPECT_TRUE(version.error().is<PythonError::UnsupportedHoudiniVersion>()) << text;
    EXPECT_EQ(version.error().message(),
              fmt::format("No Python version mapping for Houdini {}; supported versions are "
                          "20.5+, 21, 22. Houdini 19.x (Python 3.7) and 20.0–20.4 (Python 3.9) "
                          "are past EOL.",
                          text));
  }
  for (std::string_view text : {"", "abc", " 21", "-21", "21abc", "+", "4294967296.5"}) {
    auto version = python_version_for_houdini(text);
    ASSERT_FALSE(version) << text;
    EXPECT_EQ(version.error().message(),
              fmt::format("Could not parse Houdini version '{}': expected a numeric major version "
                          "(e.g. '21' or '20.5')",
                          text));
  }
}

TEST(DependencyCollection, MergesByExactNameAndVersionText) {
  const auto first = manifest("[python_dependencies]\n"
                              "numpy = { version = '>=1.20', extras = ['x'], optional = true }\n"
                              "NumPy = '>=1'\n");
  const auto second = manifest("[python_dependencies]\nnumpy = '>=1.20'\nscipy = '*'\n");
  const package::PackageManifest* both[] = {&first, &second};
  auto collected = collect_python_dependencies(both, "21.0");
  ASSERT_TRUE(collected) << collected.error().message();
  ASSERT_EQ(collected->dependencies.size(), 3u);
  // The table reader gives keys in byte order; names are compared exactly.
  EXPECT_EQ(collected->dependencies[0].first, "NumPy");
  EXPECT_EQ(*collected->dependencies.find("numpy"),
            (PythonDependency{"numpy", ">=1.20", {"x"}, true}));
  EXPECT_EQ(collected->dependencies[2].first, "scipy");
  EXPECT_EQ(collected->python_version, k311);
  // The optional one counts in the collection but is never installed.
  EXPECT_EQ(python_requirement_lines(*collected), (std::vector<std::string>{"NumPy>=1", "scipy"}));

  const auto spaced = manifest("[python_dependencies]\nnumpy = '>= 1.20'\n");
  const package::PackageManifest* clash[] = {&second, &spaced};
  auto conflict = collect_python_dependencies(clash, std::nullopt);
  ASSERT_FALSE(conflict);
  EXPECT_EQ(conflict.error().message(),
            "Conflicting versions for package numpy: >=1.20 vs >= 1.20");
}

TEST(DependencyCollection, PythonVersionsFromHoudiniBounds) {
  const auto h205 = manifest("[compat]\nhoudini = '>=20.5'\n[python_dependencies]\na = '1'\n");
  const auto h22 = manifest("[compat]\nhoudini = '>=22'\n[python_dependencies]\nb = '1'\n");
  const auto old_without_deps = manifest("[compat]\nhoudini = '>=19.5'\n");
  const auto unbounded = manifest("[python_dependencies]\nc = '1'\n");

  const package::PackageManifest* mixed[] = {&h205, &old_without_deps, &h22};
  auto conflict = collect_python_dependencies(mixed, std::nullopt);
  ASSERT_FALSE(conflict);
  EXPECT_EQ(conflict.error().message(), "Conflicting Python versions: 3.11 vs 3.13");

  // A given Houdini version overrides the packages' own bounds.
  auto given = collect_python_dependencies(mixed, "22");
  ASSERT_TRUE(given) << given.error().message();
  EXPECT_EQ(given->python_version, k313);

  const package::PackageManifest* lenient[] = {&unbounded, &old_without_deps, &h205};
  auto merged = collect_python_dependencies(lenient, std::nullopt);
  ASSERT_TRUE(merged) << merged.error().message();
  EXPECT_EQ(merged->python_version, k311);
  EXPECT_FALSE(collect_package_python_deps(old_without_deps, false).value());

  auto bad_target = collect_python_dependencies(lenient, "19.5");
  ASSERT_FALSE(bad_target);
  EXPECT_TRUE(bad_target.error().is<PythonError::UnsupportedHoudiniVersion>());
}

TEST(DependencyCollection, RequirementLines) {
  PythonDependencyCollection collection;
  collection.dependencies.insert_or_assign("numpy", {"numpy", ">=1.20.0", {}, false});
  collection.dependencies.insert_or_assign("scipy", {"scipy", ">=1.7.0", {"sparse"}, false});
  collection.dependencies.insert_or_assign("requests", {"requests", "*", {}, false});
  collection.dependencies.insert_or_assign("rich", {"rich", "", {"a", "b"}, false});
  EXPECT_EQ(
      python_requirement_lines(collection),
      (std::vector<std::string>{"numpy>=1.20.0", "scipy[sparse]>=1.7.0", "requests", "rich[a,b]"}));
}

TEST(RequirementsFile, TrimmedLinesInATemporaryFileDeletedOnRelease) {
  fakes::CapturingLog log;
  fs::path path;
  {
    const std::vector<std::string> lines = {"  numpy>=1  ", "", "   ", "\tscipy\u00a0"};
    auto file = write_requirements_file(lines);
    ASSERT_TRUE(file) << file.error().message();
    path = file->path();
    EXPECT_EQ(path.parent_path(), fs::temp_directory_path());
    const std::string name = path.filename().string();
    ASSERT_EQ(name.size(), 10u);
    EXPECT_TRUE(name.starts_with(".tmp"));
    EXPECT_EQ(base::fs::read_text_file(path).value(), "numpy>=1\nscipy\n");
    EXPECT_EQ(log.records().back().message, "Created requirements file: " + path.string());
  }
  EXPECT_FALSE(fs::exists(path));

  auto empty = write_requirements_file({});
  ASSERT_TRUE(empty);
  EXPECT_EQ(base::fs::read_text_file(empty->path()).value(), "");
}

TEST(RequirementsFile, UncreatableFolderIsACreateError) {
  const char* old = std::getenv("TMPDIR");
  const std::string saved = old ? old : "";
  ::setenv("TMPDIR", "/nonexistent/folder", 1);
  auto file = write_requirements_file(std::vector<std::string>{"x"});
  old ? ::setenv("TMPDIR", saved.c_str(), 1) : ::unsetenv("TMPDIR");
  ASSERT_FALSE(file);
  EXPECT_EQ(file.error().message(), "Failed to create temporary requirements file");
}

TEST(CompiledRequirements, ReadsPinnedLines) {
  const std::string output = "# This file was autogenerated by uv\n"
                             "numpy==1.26.4\r\n"
                             "    # via -r x.txt\n"
                             "Requests[socks]==2.31.0\n"
                             "colorama==0.4.6 ; sys_platform == 'win32'\n"
                             "Foo==1\nfoo==2\nFoo_Bar==1\nfoo.bar==2\npkg===1.0\n"
                             "no-pin>=1\n\n   \n"
                             "bad\xff==3\n";
  const auto set = parse_compiled_requirements(output, k311);
  const std::map<std::string, std::string> expected = {
      {"numpy", "1.26.4"}, {"requests", "2.31.0"}, {"colorama", "0.4.6 ; sys_platform == 'win32'"},
      {"foo", "2"},        {"foo_bar", "2"},       {"pkg", "=1.0"},
      {"bad\uFFFD", "3"},
  };
  EXPECT_EQ(set.packages, expected);
  EXPECT_EQ(set.python_version, k311);
  EXPECT_TRUE(parse_compiled_requirements("", k313).packages.empty());
}

TEST(ResolvedSet, HashNamesAndPaths) {
  EXPECT_EQ(dependency_set_hash({{}, k311}), "e50c037506a2ef36");
  EXPECT_EQ(dependency_set_hash({{{"numpy", "1.26.4"}}, k311}), "4110ea043a6cfabf");
  EXPECT_EQ(dependency_set_hash({{{"requests", "2.31.0"}, {"numpy", "1.26.4"}}, k311}),
            "3f811f16e9256fcf");
  EXPECT_NE(dependency_set_hash({{}, {3, 11, 0}}), dependency_set_hash({{}, k311}));

  EXPECT_EQ(normalize_python_package_name("Foo.Bar-baz"), "foo_bar_baz");
  EXPECT_EQ(normalize_python_package_name("a--b"), "a__b");
  EXPECT_EQ(normalize_python_package_name("Ÿ_X"), "Ÿ_x");

  EXPECT_EQ(venv_python_exe("/v", platform::linux_host()), fs::path("/v/bin/python"));
  EXPECT_EQ(venv_scripts_dir("/v", platform::linux_host()), fs::path("/v/bin"));
  EXPECT_EQ(venv_python_exe("V", platform::windows_host()), fs::path("V/Scripts/python.exe"));
  EXPECT_EQ(venv_scripts_dir("V", platform::windows_host()), fs::path("V/Scripts"));
}

} // namespace
} // namespace zel::core
