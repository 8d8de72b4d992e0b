// Claude Code itself (its npm package, test-only) beside the real program: started under a test
// home with Claude Code on PATH, the program registers its plugin, Claude Code accepts the
// marketplace and the plugin folder, and its health check connects to the plugin's server.
#include "desktop/launch/program_ui_fixture.hpp"
#include "fakes/test_time.hpp"
#include "platform/process/captured_output.hpp"

using namespace program_ui;

namespace {

struct ClaudeRun {
  bool success = false;
  std::string output;
};

// `claude` with `args`, run in the test's home with the program's environment.
ClaudeRun run_claude(const fs::path& home, std::vector<std::string> args) {
  platform::SpawnOptions options;
  options.program = fs::path(BF_TEST_NPM_DIR) / "node_modules/.bin/claude";
  options.args = std::move(args);
  options.working_dir = home;
  // Nothing of what is checked here needs the network: keep Claude Code from reaching out.
  options.extra_env = {{"CLAUDE_CODE_DISABLE_NONESSENTIAL_TRAFFIC", "1"},
                       {"DISABLE_AUTOUPDATER", "1"}};
  options.in = platform::Stdio::null();
  options.out = platform::Stdio::pipe();
  options.err = platform::Stdio::pipe();
  auto child = platform::spawn(options);
  if (!child)
    return {false, "(claude did not start)"};
  auto output = platform::wait_with_output(*child);
  if (!output)
    return {false, "(no output)"};
  return {output->status.success(), output->out + output->err};
}

} // namespace

TEST_F(ProgramUi, ClaudeCodeConnectsToTheServerOfThePluginTheProgramRegisters) {
  // Claude Code is installed: its program is on PATH.
  const char* path = std::getenv("PATH");
  env_.set("PATH", std::string(BF_TEST_NPM_DIR) + "/node_modules/.bin:" + (path ? path : ""));

  auto session = open();
  ASSERT_TRUE(session);
  const fs::path marketplace = home_.path() / ".brackenfold/claude-desktop";
  const fs::path plugin = marketplace / "brackenfold-desktop";
  ASSERT_TRUE(eventually([&] { return fs::exists(home_.path() / ".claude/settings.json"); }, 60s))
      << "the program registers its plugin at start";
  ASSERT_TRUE(fs::exists(plugin / ".mcp.json"));

  const auto marketplace_check = run_claude(home_.path(), {"plugin", "validate", marketplace});
  EXPECT_TRUE(marketplace_check.success) << marketplace_check.output;
  const auto plugin_check = run_claude(home_.path(), {"plugin", "validate", plugin});
  EXPECT_TRUE(plugin_check.success) << plugin_check.output;

  const auto servers = run_claude(home_.path(), {"mcp", "list"});
  EXPECT_TRUE(servers.success) << servers.output;
  std::string server_line;
  std::istringstream lines(servers.output);
  for (std::string line; std::getline(lines, line);)
    if (line.find("brackenfold-desktop") != std::string::npos)
      server_line = line;
  EXPECT_NE(server_line.find("\u2714 Connected"), std::string::npos) << servers.output;
}
