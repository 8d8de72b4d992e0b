// What a hook prints, read as its variables; the hooks a manifest declares; and how a hook's
// variable joins the launch environment.
#include <gtest/gtest.h>

#include <cstdlib>

#include "desktop/packages/hook_output.hpp"
#include "desktop/packages/hook_runner.hpp"
#include "desktop/packages/prepare_hooks.hpp"
#include "fakes/package_folders.hpp"
#include "fakes/scoped_env.hpp"
#include "platform/host.hpp"
#include "zel/package/manifest.hpp"

namespace desktop::packages {
namespace {

std::string shown(const std::expected<HookEnvVars, AppError>& vars) {
  if (!vars)
    return std::string(vars.error().code == ErrorCode::PackageError ? "package_error" : "other") +
           ": " + vars.error().message;
  std::string out;
  for (const auto& [name, var] : *vars)
    out += name + "=" + var.value + "/" +
           (var.method == EnvVarMethod::Set       ? "set"
            : var.method == EnvVarMethod::Prepend ? "prepend"
                                                  : "append") +
           ";";
  return out;
}

TEST(ParseSetupHookOutput, ReadsTheVariablesAndRefusesWhatIsNoHookOutput) {
  struct Case {
    std::string_view text;
    std::string expected;
  };
  const Case cases[] = {
      {"", ""},
      {R"({"env_vars":{"A":"x"}})", "A=x/set;"},
      {R"({"envVars":{"A":{"value":"x"},"B":{"value":"y","method":null},)"
       R"("C":{"value":"z","method":"append","note":1}}})",
       "A=x/set;B=y/set;C=z/append;"},
      {R"({"envVars":{"A":"1","A":"2"}})", "A=2/set;"},
      {R"({"other":true})", ""},
      {"[]", ""},
      {R"([{"A":"x"}])", "A=x/set;"},
      {R"({"envVars":{"A":{"value":"x","method":"Prepend"}}})",
       "package_error: bf_setup env var 'A' has invalid method 'Prepend' (expected set | prepend "
       "| append)"},
      {"done", "package_error: bf_setup produced invalid JSON: expected value at line 1 column 1 "
               "(got: done)"},
      {"42", "package_error: bf_setup produced invalid JSON: invalid type: integer `42`, expected "
             "struct SetupHookOutput at line 1 column 2 (got: 42)"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(shown(parse_setup_hook_output(c.text, "bf_setup")), c.expected) << c.text;

  const auto twice = parse_setup_hook_output(R"({"envVars":{},"env_vars":{}})", "bf_setup");
  ASSERT_FALSE(twice);
  EXPECT_NE(twice.error().message.find("duplicate field `envVars`"), std::string::npos)
      << twice.error().message;

  // The excerpt is the first 200 characters, not bytes.
  const std::string long_text = "\xC3\xA9" + std::string(300, 'x');
  const auto refused = parse_setup_hook_output(long_text, "bf_prepare");
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().message.ends_with("(got: \xC3\xA9" + std::string(199, 'x') + ")"))
      << refused.error().message;
}

// The manifest hands its tables over in key order, whatever the file's order.
TEST(ListPackageHooks, KeepsTheReservedNamesInTableOrder) {
  auto manifest = zel::package::read_manifest_text(fakes::manifest_text(
      "acme/tool", "1.0.0",
      "[scripts]\nbuild = 'make'\nbf_setup = { cmd = [{ when = { os = 'windows' }, set = 'a' }] "
      "}\nbf_custom = 'x'\nbfsetup = 'y'\n"));
  ASSERT_TRUE(manifest) << manifest.error().message;
  EXPECT_EQ(list_package_hooks(*manifest), (std::vector<std::string>{"bf_custom", "bf_setup"}));
}

TEST(MergeWithCurrentEnv, JoinsWithTheLaunchValueOrElseTheApplicationsOwn) {
  fakes::ScopedEnv env("BF_TEST_OWN", "own");
  const char sep = platform::host().path_list_separator;
  environment::EnvMap launch{{"A", "launch"}, {"E", ""}};
  merge_with_current_env(launch, "A", "hook", EnvVarMethod::Prepend);
  merge_with_current_env(launch, "BF_TEST_OWN", "hook", EnvVarMethod::Append);
  merge_with_current_env(launch, "E", "hook", EnvVarMethod::Append);
  merge_with_current_env(launch, "NEW_ONE_NOWHERE", "hook", EnvVarMethod::Prepend);
  EXPECT_EQ(launch, (environment::EnvMap{{"A", std::string("hook") + sep + "launch"},
                                         {"BF_TEST_OWN", std::string("own") + sep + "hook"},
                                         {"E", "hook"},
                                         {"NEW_ONE_NOWHERE", "hook"}}));
  merge_with_current_env(launch, "A", "set", EnvVarMethod::Set);
  EXPECT_EQ(launch["A"], "set");
}

} // namespace
} // namespace desktop::packages
