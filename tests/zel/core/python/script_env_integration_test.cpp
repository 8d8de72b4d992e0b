#include "zel/core/python/package_python_env.hpp"
#include "zel/core/python/script_env.hpp"
#include "zel/core/script_run/prepared_script.hpp"

#include "zel/core/python/uv_fixture.hpp"

#include "fakes/package_folders.hpp"
#include "zel/core/python/resolved_set.hpp"
#include "zel/core/python/venv_dirs.hpp"
#include "zel/package/manifest.hpp"

#include <gtest/gtest.h>

namespace zel::core::python_test {
namespace {

namespace fs = std::filesystem;
using Env = std::map<std::string, std::string>;

package::ScriptEntry script(const std::string& toml) {
  auto manifest = package::read_manifest_text(fakes::manifest_text("acme/x", "1") +
                                              "[scripts]\ns = " + toml + "\n");
  EXPECT_TRUE(manifest) << manifest.error().message;
  return *manifest.value().scripts.entries.find("s");
}

// Runs the prepared line through the host's shell with its variables, in its folder.
std::string run_prepared(const PreparedScript& prepared) {
  return program_output({.program = "/bin/sh",
                         .args = {"-c", prepared.command_line},
                         .working_dir = prepared.working_dir,
                         .extra_env = prepared.env});
}

class ScriptEnvironments : public UvFixture {
protected:
  fs::path root() const { return home_.path() / "work" / "rig"; }
  fs::path store() const { return zel_home() / "packages"; }

  // acme/rig (numpy, python/) locks acme/tools 1.0.0 (typing-extensions, python/), installed.
  void write_project(const std::string& scripts) {
    fakes::write_package(root(), "acme/rig", "1.0.0", {{"python/rig_helpers.py", "NAME = 'rig'\n"}},
                         "[compat]\nhoudini = '>=21'\n[dependencies]\n'acme/tools' = '1.0.0'\n"
                         "[python_dependencies]\nnumpy = '>=1.20'\n[scripts]\n" +
                             scripts);
    fakes::write_text(
        root() / "zel.lock",
        "[package]\nname = \"acme/rig\"\nversion = \"1.0.0\"\n\n"
        "[dependencies.\"acme/tools\"]\nversion = \"1.0.0\"\n"
        "source = { type = \"url\", url = \"https://x/t.zip\", version = \"1.0.0\" }\n");
    fakes::write_package(store() / "tools@1.0.0", "acme/tools", "1.0.0",
                         {{"python/tools_lib.py", "NAME = 'tools'\n"}},
                         "[python_dependencies]\ntyping-extensions = '*'\n");
  }
  package::ScriptEntry project_script(const std::string& name) const {
    auto manifest = package::read_manifest_text(fakes::read_file_bytes(root() / "zel.toml"));
    return *manifest.value().scripts.entries.find(name);
  }
};

TEST_F(ScriptEnvironments, PackageEnvironmentRunsUnderTheRealInterpreter) {
  write_project("check = { cmd = \"python -c 'import sys, numpy, requests, typing_extensions, "
                "rig_helpers, tools_lib; print(numpy.__version__, requests.__version__, "
                "rig_helpers.NAME, tools_lib.NAME, sys.argv[1:])'\", package-env = true, "
                "python = '3.9', requirements = ['requests', '  '] }\n");
  std::vector<std::string> statuses;
  auto prepared = prepare_package_script_env(
      "check", root(), project_script("check"), std::vector<std::string>{"it's"},
      Env{{"PYTHONPATH", "/extra"}}, [&](std::string_view s) { statuses.emplace_back(s); });
  ASSERT_TRUE(prepared) << prepared.error().message();
  EXPECT_EQ(statuses, (std::vector<std::string>{"Preparing package environment"}));
  const fs::path venv =
      venvs_root_dir().value() /
      dependency_set_hash(
          {{{"numpy", "1.26.4"}, {"requests", "2.31.0"}, {"typing_extensions", "4.9.0"}},
           {3, 11, {}}});
  EXPECT_EQ(prepared->env.at("VIRTUAL_ENV"), venv.string());
  EXPECT_EQ(prepared->env.at("ZEL_PACKAGE_ROOT"), root().string());
  EXPECT_TRUE(prepared->env.at("PATH").starts_with((venv / "bin").string() + ":"));
  EXPECT_EQ(prepared->env.at("PYTHONPATH"),
            (root() / "python").string() + ":" + (store() / "tools@1.0.0" / "python").string() +
                ":" + venv_site_packages_dir(venv).string() + ":/extra");
  EXPECT_TRUE(logged("Resolving package environment (2 manifest dep(s) + 1 extra requirement(s))"));
  EXPECT_TRUE(logged("Resolved 3 packages for package environment"));
  EXPECT_EQ(run_prepared(*prepared), "1.26.4 2.31.0 rig tools [\"it's\"]\n");

  const auto metadata = fakes::read_file_bytes(venv / "metadata.json");
  EXPECT_NE(metadata.find("\"used_by_packages\": [\n    \"acme/tools@1.0.0\"\n  ]"),
            std::string::npos);
}

TEST_F(ScriptEnvironments, PackageEnvironmentWithoutPythonDependencies) {
  fakes::write_package(root(), "acme/rig", "1.0.0", {{"python/x.py", ""}},
                       "[python_dependencies]\nopt = { version = '1', optional = true }\n");
  auto project = open_project(
      root(),
      std::make_shared<const StorageManager>(StorageManager{config::default_storage_config()}),
      std::make_shared<const config::Config>());
  ASSERT_TRUE(project);
  auto env = resolve_package_env(*project, std::vector<std::string>{" ", ""});
  ASSERT_TRUE(env) << env.error().message();
  EXPECT_EQ(env->python_paths, (std::vector<fs::path>{root() / "python"}));
  EXPECT_FALSE(env->venv);
  EXPECT_FALSE(env->scripts_dir);
  EXPECT_TRUE(logged("Package environment has no Python deps to resolve"));
  // uv was made available, nothing was resolved.
  EXPECT_TRUE(fs::exists(uv_path()));
  EXPECT_TRUE(uv_.runs().empty());

  auto one_extra = resolve_package_env(*project, std::vector<std::string>{"requests"});
  ASSERT_TRUE(one_extra) << one_extra.error().message();
  EXPECT_TRUE(logged("Resolving package environment (1 manifest dep(s) + 1 extra requirement(s))"));
  EXPECT_TRUE(one_extra->venv);

  fs::remove(root() / "zel.toml");
  auto missing = prepare_package_script_env(
      "s", root(), script("{ cmd = 'x', package-env = true }"), {}, {}, {});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message(), "Preparing package environment for script 's'");
  EXPECT_EQ(missing.error().causes().at(0),
            "No zel.toml found at " + (root() / "zel.toml").string() +
                " — a package environment needs a project manifest.");
}

TEST_F(ScriptEnvironments, ScriptsOfTheirOwn) {
  fs::create_directories(root());
  std::vector<std::string> statuses;
  const auto status = [&](std::string_view s) { statuses.emplace_back(s); };

  auto plain = prepare_package_script_env(
      "s", root(), script("'tool run'"), std::vector<std::string>{"a b", ""},
      Env{{"ZEL_PACKAGE_ROOT", "/elsewhere"}, {"K", "v"}}, status);
  ASSERT_TRUE(plain) << plain.error().message();
  EXPECT_EQ(plain->command_line, "tool run 'a b' ''");
  EXPECT_EQ(plain->env, (Env{{"K", "v"}, {"ZEL_PACKAGE_ROOT", "/elsewhere"}}));
  EXPECT_EQ(plain->working_dir, root());
  EXPECT_TRUE(statuses.empty());
  EXPECT_FALSE(fs::exists(uv_path()));

  auto pinned =
      prepare_package_script_env("s", root(), script("{ cmd = 'python -V', python = '3.11' }"), {},
                                 Env{{"PATH", "/tools"}}, status);
  ASSERT_TRUE(pinned) << pinned.error().message();
  EXPECT_TRUE(logged("Preparing script venv (python 3.11, no requirements)"));
  const fs::path bare = venvs_root_dir().value() / "e50c037506a2ef36";
  EXPECT_EQ(pinned->env.at("VIRTUAL_ENV"), bare.string());
  EXPECT_EQ(pinned->env.at("PATH"), (bare / "bin").string() + ":/tools");
  EXPECT_TRUE(statuses.empty());

  auto two = prepare_package_script_env(
      "s", root(),
      script("{ cmd = 'python -c \"import numpy\"', requirements = ['numpy', 'requests'] }"), {},
      {}, status);
  ASSERT_TRUE(two) << two.error().message();
  EXPECT_EQ(statuses, (std::vector<std::string>{"Preparing script venv (2 requirement(s))"}));
  EXPECT_TRUE(logged("Resolving 2 requirement(s) for script venv (python 3.11)"));
  EXPECT_EQ(run_prepared(*two), "");

  uv_.clear_runs();
  auto bad = prepare_package_script_env("s", root(), script("{ cmd = 'x', python = '3.x' }"), {},
                                        {}, status);
  ASSERT_FALSE(bad);
  ASSERT_TRUE(bad.error().is<ScriptRunError::ScriptEnvironment>());
  EXPECT_EQ(bad.error().causes().at(0),
            "Invalid Python version '3.x': not a numeric component: invalid digit found in string");
  EXPECT_TRUE(uv_.runs().empty());

  {
    fakes::ScopedEnv fail("FAKE_UV_FAIL", "pip compile");
    auto failed = prepare_script_venv(script("{ cmd = 'x', requirements = ['numpy'] }"));
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().message(),
              "Failed to resolve script requirements: error: scripted failure of `uv pip "
              "compile`\n");
  }

  auto windows_only = prepare_package_script_env(
      "w", root(), script("{ cmd = [{ when = { os = 'windows' }, set = 'x.exe' }] }"), {}, {},
      status);
  ASSERT_FALSE(windows_only);
  EXPECT_EQ(windows_only.error().debug(), "NoCommandForHostOs { script: \"w\", os: \"linux\" }");
}

TEST(PrependEnvPaths, NewFoldersFirstOldValueLast) {
  Env vars = {{"PATH", "C:\\tools"}};
  prepend_env_paths(vars, "PATH", std::vector<fs::path>{"V\\Scripts"}, platform::windows_host());
  EXPECT_EQ(vars.at("PATH"), "V\\Scripts;C:\\tools");

  fakes::ScopedEnv none("BF_TEST_NO_SUCH_PATH", std::nullopt);
  prepend_env_paths(vars, "BF_TEST_NO_SUCH_PATH", std::vector<fs::path>{"/a", "/b"});
  EXPECT_EQ(vars.at("BF_TEST_NO_SUCH_PATH"), "/a:/b");

  fakes::ScopedEnv process("BF_TEST_PATH_LIST", "/old");
  prepend_env_paths(vars, "BF_TEST_PATH_LIST", std::vector<fs::path>{"/new"});
  EXPECT_EQ(vars.at("BF_TEST_PATH_LIST"), "/new:/old");

  vars["PYTHONPATH"] = "/kept";
  prepend_env_paths(vars, "PYTHONPATH", {});
  EXPECT_EQ(vars.at("PYTHONPATH"), "/kept");
  vars["EMPTY"] = "";
  prepend_env_paths(vars, "EMPTY", std::vector<fs::path>{"/x"});
  EXPECT_EQ(vars.at("EMPTY"), "/x");

  PackagePythonEnv env{{"/p1", "/p2"}, fs::path("/v/bin"), fs::path("/v")};
  Env applied = {{"PATH", "/usr/bin"}};
  apply_script_python_env(env, applied);
  EXPECT_EQ(applied, (Env{{"PATH", "/v/bin:/usr/bin"},
                          {"PYTHONPATH", applied.at("PYTHONPATH")},
                          {"VIRTUAL_ENV", "/v"}}));
  EXPECT_TRUE(applied.at("PYTHONPATH").starts_with("/p1:/p2"));
}

} // namespace
} // namespace zel::core::python_test
