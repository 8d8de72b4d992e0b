// Package hooks run for real: small shell scripts inside packages of a real store and project,
// their variables merged into a launch environment, and the ways one run fails.
#include <gtest/gtest.h>

#include <thread>

#include "desktop/db/meta.hpp"
#include "desktop/db/migration.hpp"
#include "desktop/packages/hook_runner.hpp"
#include "desktop/packages/package_store.hpp"
#include "desktop/packages/prepare_hooks.hpp"
#include "fakes/capturing_log.hpp"
#include "fakes/files.hpp"
#include "fakes/package_folders.hpp"
#include "fakes/scoped_env.hpp"
#include "fakes/temp_home.hpp"
#include "fakes/test_time.hpp"
#include "platform/host.hpp"
#include "platform/process/process.hpp"
#include "zel/config/paths.hpp"
#include "zel/package/load_manifest.hpp"

namespace desktop::packages {
namespace {

namespace fs = std::filesystem;

struct Hooks : ::testing::Test {
  fakes::TempHome home;
  fakes::ScopedEnv env{"HOUDINI_PATH", std::nullopt};
  fs::path store = home.path() / ".zel" / "packages";
  fs::path project = home.path() / "project";

  // A package in the store whose hook `name` runs `script` (shell text) through sh; the
  // project lists it.
  fs::path install(const std::string& slug, const std::string& name, const std::string& script) {
    const fs::path folder = store / (slug + "@1.0.0");
    fakes::write_package(folder, "acme/" + slug, "1.0.0", {{"hook.sh", script}},
                         "[scripts]\n" + name + " = 'sh hook.sh'\n");
    fakes::write_text(project / ".zel" / "packages" / ("acme." + slug + ".json"), "{}");
    return folder;
  }
  static zel::package::PackageManifest manifest_of(const fs::path& folder) {
    auto manifest = zel::package::load_manifest(folder / "zel.toml");
    EXPECT_TRUE(manifest) << manifest.error().message();
    return *manifest;
  }
  // The project's packages in the order the hooks meet them.
  std::vector<std::string> project_order() {
    auto opened = create_package_manager(project);
    EXPECT_TRUE(opened);
    std::vector<std::string> slugs;
    // The listing is kept: a loop over a member of the temporary would outlive it.
    const auto listed = zel::core::list_project_packages(*opened);
    EXPECT_TRUE(listed);
    for (const auto& [path, installed] : *listed)
      slugs.emplace_back(zel::package::package_path_slug(path));
    return slugs;
  }
};

TEST_F(Hooks, PrepareHooksMergeInPackageOrderAndAFailingOneIsOnlyLogged) {
  const std::string report = "printf '%s|%s|%s|%s' \"$ZEL_PACKAGE_ROOT\" \"$BF_HOUDINI_VERSION\" "
                             "\"${HOUDINI_PATH-unset}\" \"$(pwd)\" > seen.txt\n";
  const fs::path alpha = install(
      "alpha", "bf_prepare",
      report + "echo '{\"envVars\":{\"FOO\":{\"value\":\"alpha\",\"method\":\"prepend\"}}}'\n");
  install("beta", "bf_prepare",
          "echo '  {\"envVars\":{\"FOO\":{\"value\":\"beta\",\"method\":\"prepend\"},"
          "\"BF_NEW\":\"1\"}}  '\n");
  install("broken", "bf_prepare", "echo '{\"envVars\":{\"FOO\":\"no\"}}'; exit 2\n");

  fakes::CapturingLog log;
  environment::EnvMap launch{
      {"FOO", "base"}, {"BF_HOUDINI_VERSION", "20.5"}, {"HOUDINI_PATH", "/h"}};
  run_bf_prepare_hooks(project, launch);

  std::vector<std::string> merged; // the hooks that merged, first one first
  for (const auto& slug : project_order())
    if (slug != "broken")
      merged.insert(merged.begin(), slug);
  const char sep = platform::host().path_list_separator;
  EXPECT_EQ(launch["FOO"], merged[0] + sep + merged[1] + sep + "base");
  EXPECT_EQ(launch["BF_NEW"], "1");
  EXPECT_EQ(fakes::read_file(alpha / "seen.txt"), alpha.string() + "|20.5|unset|" + alpha.string());
  EXPECT_EQ(log.messages(base::log::Level::Warn, kHooksTarget),
            std::vector<std::string>{"bf_prepare failed for broken: bf_prepare failed with exit "
                                     "code 2 (see desktop log under [bf_prepare:n] for details)"});
}

TEST_F(Hooks, AProjectThatCannotBeOpenedSkipsItsHooksWithOneWarning) {
  install("alpha", "bf_prepare", "touch ran\n");
  fakes::write_text(home.path() / ".zel" / "config.toml", "[storage\n");
  fakes::CapturingLog log;
  environment::EnvMap launch;
  run_bf_prepare_hooks(project, launch);
  const auto warnings = log.messages(base::log::Level::Warn, kHooksTarget);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_TRUE(warnings[0].starts_with("bf_prepare: skipping hooks: Failed to load ZEL config: "))
      << warnings[0];
  EXPECT_FALSE(fs::exists(store / "alpha@1.0.0" / "ran"));
}

TEST_F(Hooks, AHookPastTheTimeLimitIsKilledWithWhatItStarted) {
  {
    ASSERT_TRUE(db::init_db());
    auto db = db::open_db();
    ASSERT_TRUE(db);
    ASSERT_TRUE(db::meta_set(*db, kHookTimeLimitKey, "1"));
  }
  const fs::path folder =
      install("slow", "bf_install", "sleep 60 &\necho $! > sleeper.pid\nwait\n");
  const auto started = std::chrono::steady_clock::now();
  const auto ran = run_package_hook(folder, manifest_of(folder), "bf_install");
  ASSERT_FALSE(ran);
  EXPECT_EQ(ran.error().code, ErrorCode::PackageError);
  EXPECT_EQ(ran.error().message,
            "bf_install was killed after running longer than the hook time limit of 1 s (see "
            "desktop log under [bf_install:n] for details)");
  EXPECT_LT(std::chrono::steady_clock::now() - started, fakes::scaled(std::chrono::seconds(30)));
  const int sleeper = std::stoi(fakes::read_file(folder / "sleeper.pid"));
  EXPECT_TRUE(
      fakes::eventually([&] { return !platform::is_alive(sleeper); }, std::chrono::seconds(2)))
      << "the hook's own child is stopped too";
}

TEST_F(Hooks, EachWayOneRunEnds) {
  struct Case {
    std::string scripts; // the [scripts] table's lines
    std::string hook_sh;
    std::string outcome; // "none", "vars:..." or the error's message
  };
  const std::string os = std::string(platform::host().platform_name);
  const std::string other = os == "windows" ? "linux" : "windows";
  const Case cases[] = {
      {"build = 'make'\n", "", "none"},
      {"bf_setup = { cmd = [{ when = { os = '" + other + "' }, set = 'sh hook.sh' }] }\n", "",
       "none"},
      {"bf_setup = { cmd = [{ when = { os = '" + os + "' }, set = 'sh hook.sh' }] }\n",
       "printf '\\n\\n'\n", "vars:"},
      {"bf_setup = 'sh hook.sh'\n", "echo '{\"envVars\":{\"A\":\"x\"}}'; exit 2\n",
       "bf_setup failed with exit code 2 (see desktop log under [bf_setup:n] for details)"},
      {"bf_setup = 'sh hook.sh'\n", "printf '\\377'\n",
       "Failed to read hook stdout: stream did not contain valid UTF-8"},
      {"bf_setup = 'sh hook.sh'\n", "head -c 3000000 /dev/zero\n",
       "bf_setup failed: its output exceeded 2 MiB (see desktop log under [bf_setup:n] for "
       "details)"},
      {"bf_setup = 'sh hook.sh'\n",
       "echo '{\"envVars\":{\"A\":\"x\",\"B\":{\"value\":\"y\","
       "\"method\":\"append\"}}}'\n",
       "vars:A=x,B=y"},
      {"bf_setup = './missing-tool'\n", "",
       "Failed to spawn hook: No such file or directory \u2014 no such file: ./missing-tool"},
  };
  const fs::path folder = store / "tool@1.0.0";
  for (const Case& c : cases) {
    fs::remove_all(folder);
    fakes::write_package(folder, "acme/tool", "1.0.0", {{"hook.sh", c.hook_sh}},
                         "[scripts]\n" + c.scripts);
    const auto vars = run_env_hook(folder, manifest_of(folder), "bf_setup", std::nullopt,
                                   HookBounds{std::nullopt, 2 * 1024 * 1024});
    std::string outcome;
    if (!vars) {
      outcome = vars.error().message;
    } else if (!*vars) {
      outcome = "none";
    } else {
      outcome = "vars:";
      for (const auto& [name, var] : **vars)
        outcome += (outcome.size() > 5 ? "," : "") + name + "=" + var.value;
    }
    EXPECT_EQ(outcome, c.outcome) << c.scripts << c.hook_sh;
  }
}

} // namespace
} // namespace desktop::packages
