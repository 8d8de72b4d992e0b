// scripts/install into a test home, from the program folder the build made: the program, its
// library and the programs shipped beside it land in one folder, the commands are linked into
// ~/.local/bin and the menu has an entry with the icon; the installed program, started through
// its link, registers the Claude Code plugin with the installed MCP server, and the installed
// client reaches it with the token the program keeps. --uninstall takes back exactly that.
#include "desktop/launch/program_ui_fixture.hpp"

#include "platform/process/captured_output.hpp"

#include <fstream>
#include <iterator>

using namespace program_ui;

namespace {

struct Ran {
  int code = -1;
  std::string out;
};

Ran run(const fs::path& program, const std::vector<std::string>& args) {
  platform::SpawnOptions options;
  options.program = program;
  options.args = args;
  options.in = platform::Stdio::null();
  options.out = platform::Stdio::pipe();
  options.err = platform::Stdio::pipe();
  auto child = platform::spawn(options);
  if (!child)
    return {};
  auto output = platform::wait_with_output(*child);
  return output ? Ran{output->status.code, output->out + output->err} : Ran{};
}

// A build's program folder with stand-ins of `names`, for an install that never starts them.
fs::path stand_in_build(const fs::path& home, std::initializer_list<const char*> names = {
                                                  "brackenfold", "libbrackenfold-app.so"}) {
  const fs::path built = home / "built";
  fs::create_directories(built);
  for (const char* name : names) {
    std::ofstream(built / name) << "#!/bin/sh\n";
    fs::permissions(built / name, fs::perms::owner_all);
  }
  return built;
}

std::string read_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

TEST_F(ProgramUi, TheInstallPutsTheProgramAndItsSidecarsInPlaceAndTheUninstallTakesThemBack) {
  const fs::path home = home_.path();
  const fs::path program_folder = fs::path(BF_PROGRAM).parent_path();
  // What the user had before: a program of their own in ~/.local/bin stays whatever happens.
  fs::create_directories(home / ".local/bin");
  std::ofstream(home / ".local/bin/my-tool") << "#!/bin/sh\n";
  fs::create_directories(home / ".claude");

  const Ran installed = run(BF_INSTALL_SCRIPT, {"--from", program_folder.string()});
  ASSERT_EQ(installed.code, 0) << installed.out;
  const fs::path folder = home / ".local/lib/brackenfold";
  for (const char* name : {"brackenfold", "libbrackenfold-app.so", "brackenfold-desktop-cli",
                           "brackenfold-desktop-mcp"}) {
    EXPECT_TRUE(fs::is_regular_file(folder / name)) << name;
    EXPECT_EQ(read_file(folder / name), read_file(program_folder / name)) << name;
  }
  for (const char* name : {"brackenfold", "brackenfold-desktop-cli"})
    EXPECT_EQ(fs::read_symlink(home / ".local/bin" / name), folder / name) << name;
  const std::string entry =
      read_file(home / ".local/share/applications/com.brackenfold.desktop.desktop");
  EXPECT_NE(entry.find("\nExec=" + (folder / "brackenfold").string() + "\n"), std::string::npos)
      << entry;
  EXPECT_NE(entry.find("\nIcon=com.brackenfold.desktop\n"), std::string::npos) << entry;
  EXPECT_TRUE(read_file(home / ".local/share/icons/hicolor/32x32/apps/com.brackenfold.desktop.png")
                  .starts_with("\x89PNG\r\n\x1a\n"));

  // The installed client before the program runs: its help, which says where the command list
  // comes from, and the word that nothing answers.
  const fs::path cli = home / ".local/bin/brackenfold-desktop-cli";
  const Ran alone = run(cli, {"--help"});
  EXPECT_EQ(alone.code, 0) << alone.out;
  EXPECT_NE(alone.out.find("start Brackenfold to see it"), std::string::npos) << alone.out;
  const Ran nothing = run(cli, {"get_projects"});
  EXPECT_EQ(nothing.code, 3) << nothing.out;
  EXPECT_NE(nothing.out.find("Brackenfold is not running"), std::string::npos) << nothing.out;

  // Started through its link, the program finds its sidecars beside itself in the install.
  {
    auto session = open((home / ".local/bin/brackenfold").string());
    ASSERT_TRUE(session);
    const fs::path mcp_json = home / ".brackenfold/claude-desktop/brackenfold-desktop/.mcp.json";
    ASSERT_TRUE(eventually([&] { return fs::exists(mcp_json); }, 60s))
        << "the program did not register its Claude Code plugin";
    const Json server = Json::parse(read_file(mcp_json))["mcpServers"]["brackenfold-desktop"];
    EXPECT_EQ(server["command"], (folder / "brackenfold-desktop-mcp").string());
    EXPECT_EQ(server["args"],
              Json::array({"--token-file", (home / ".brackenfold/remote-api-token").string()}));
    // The installed client reaches it with the token the program keeps for the plugin.
    const Ran answered = run(cli, {"get_minimize_to_tray"});
    EXPECT_EQ(answered.code, 0) << answered.out;
    EXPECT_TRUE(answered.out == "true\n" || answered.out == "false\n") << answered.out;
    EXPECT_TRUE(eventually(
        [&] {
          return fs::exists(
              home / ".local/share/applications/com.brackenfold.desktop-brackenfold.desktop");
        },
        60s));
  }

  // The program registers its link handler once its page has shown, while it ran above.
  const fs::path handler =
      home / ".local/share/applications/com.brackenfold.desktop-brackenfold.desktop";
  EXPECT_NE(read_file(handler).find("Exec=" + (folder / "brackenfold").string()),
            std::string::npos);
  const Ran uninstalled = run(BF_INSTALL_SCRIPT, {"--uninstall"});
  ASSERT_EQ(uninstalled.code, 0) << uninstalled.out;
  // What points into the folder goes with it: the link handler, and the Claude Code plugin
  // whose server was there. The folder the install made goes too once empty.
  for (const fs::path& made :
       {folder, home / ".local/bin/brackenfold", home / ".local/bin/brackenfold-desktop-cli",
        home / ".local/bin/zel", home / ".local/share/applications/com.brackenfold.desktop.desktop",
        home / ".local/share/icons", handler, home / ".brackenfold/claude-desktop",
        home / ".local/lib"})
    EXPECT_FALSE(fs::exists(fs::symlink_status(made))) << made << "\n" << uninstalled.out;
  // Claude Code's folder was there before; the files the program made in it, holding nothing
  // once the plugin is gone, go with their folder.
  EXPECT_TRUE(fs::is_directory(home / ".claude"));
  EXPECT_FALSE(fs::exists(home / ".claude/settings.json")) << uninstalled.out;
  EXPECT_FALSE(fs::exists(home / ".claude/plugins")) << uninstalled.out;
  EXPECT_NE(uninstalled.out.find("Removed the Claude Code plugin brackenfold-desktop"),
            std::string::npos)
      << uninstalled.out;
  // Nothing else: the user's own program and folder, and the data the program keeps.
  EXPECT_TRUE(fs::exists(home / ".local/bin/my-tool"));
  EXPECT_TRUE(fs::exists(home / ".brackenfold/projects.db"));
}

// What is not the install's own stays as it is: a program of the user's under a linked name, a
// folder that holds something else, and an install folder named for an uninstall that holds no
// program.
TEST(Install, LeavesWhatIsNotItsOwnAlone) {
  fakes::TempHome temp_home;
  const fs::path home = temp_home.path();
  const fs::path built = stand_in_build(home, {"brackenfold", "libbrackenfold-app.so", "zel"});
  fs::create_directories(home / ".local/bin");
  std::ofstream(home / ".local/bin/zel") << "the user's own zel\n";
  fs::create_directories(home / "papers");
  std::ofstream(home / "papers/thesis.txt") << "keep\n";

  const Ran refused =
      run(BF_INSTALL_SCRIPT, {"--from", built.string(), "--dir", (home / "papers").string()});
  EXPECT_NE(refused.code, 0);
  EXPECT_NE(refused.out.find("not a Brackenfold install folder"), std::string::npos) << refused.out;
  EXPECT_FALSE(fs::exists(home / "papers/brackenfold"));
  EXPECT_FALSE(fs::exists(home / ".local/bin/brackenfold"));

  const Ran installed = run(BF_INSTALL_SCRIPT, {"--from", built.string()});
  ASSERT_EQ(installed.code, 0) << installed.out;
  EXPECT_NE(installed.out.find("Left " + (home / ".local/bin/zel").string() + " alone"),
            std::string::npos)
      << installed.out;
  EXPECT_EQ(read_file(home / ".local/bin/zel"), "the user's own zel\n");
  EXPECT_TRUE(fs::is_symlink(home / ".local/bin/brackenfold"));

  const Ran foreign = run(BF_INSTALL_SCRIPT, {"--uninstall", "--dir", (home / "papers").string()});
  EXPECT_NE(foreign.code, 0);
  EXPECT_TRUE(fs::exists(home / "papers/thesis.txt"));

  // A link handler and a start-at-login entry of another install stay as they are.
  const fs::path other_handler =
      home / ".local/share/applications/com.brackenfold.desktop-brackenfold.desktop";
  std::ofstream(other_handler) << "[Desktop Entry]\nExec=/opt/elsewhere/brackenfold %u\n";
  const Ran uninstalled = run(BF_INSTALL_SCRIPT, {"--uninstall"});
  ASSERT_EQ(uninstalled.code, 0) << uninstalled.out;
  EXPECT_EQ(read_file(home / ".local/bin/zel"), "the user's own zel\n");
  EXPECT_FALSE(fs::exists(fs::symlink_status(home / ".local/bin/brackenfold")));
  EXPECT_FALSE(fs::exists(home / ".local/lib"));
  EXPECT_TRUE(fs::exists(other_handler));
  EXPECT_TRUE(fs::exists(home / "papers/thesis.txt"));
}

// A fresh account: the install makes ~/.local/bin and ~/.local/lib, and the uninstall takes back
// every folder it made and left empty, with what the program made when it ran: the start-at-login
// entry that started it and its folder, and Claude Code's files for a Claude Code that had never
// run (nothing but the plugin's entries in them), with their folders.
TEST(Install, TheUninstallTakesBackTheFoldersItMadeAndWhatPointsIntoIt) {
  fakes::TempHome temp_home;
  const fs::path home = temp_home.path();
  const fs::path built = stand_in_build(home);
  const Ran installed = run(BF_INSTALL_SCRIPT, {"--from", built.string()});
  ASSERT_EQ(installed.code, 0) << installed.out;
  const fs::path folder = home / ".local/lib/brackenfold";
  ASSERT_TRUE(fs::exists(folder / "brackenfold"));
  // What the program writes for itself when it runs: start at login, from its folder.
  fs::create_directories(home / ".config/autostart");
  const fs::path autostart = home / ".config/autostart/Brackenfold Desktop.desktop";
  std::ofstream(autostart) << "[Desktop Entry]\nExec=" << (folder / "brackenfold").string() << "\n";

  fs::create_directories(home / ".claude/plugins");
  std::ofstream(home / ".claude/settings.json")
      << R"({"enabledPlugins": {"brackenfold-desktop@brackenfold-desktop": true}})";
  std::ofstream(home / ".claude/plugins/known_marketplaces.json")
      << R"({"brackenfold-desktop": {"source": {"source": "directory"}}})";
  const fs::path plugin = home / ".brackenfold/claude-desktop/brackenfold-desktop";
  fs::create_directories(plugin);
  std::ofstream(plugin / ".mcp.json") << Json{
      {"mcpServers",
       {{"brackenfold-desktop", {{"command", (folder / "brackenfold-desktop-mcp").string()}}}}}};

  const Ran uninstalled = run(BF_INSTALL_SCRIPT, {"--uninstall"});
  ASSERT_EQ(uninstalled.code, 0) << uninstalled.out;
  for (const fs::path& made :
       {home / ".local", home / ".config", home / ".claude", home / ".brackenfold/claude-desktop"})
    EXPECT_FALSE(fs::exists(made)) << made << "\n" << uninstalled.out;
  EXPECT_TRUE(fs::exists(built / "brackenfold"));

  // The same after the program's own switch took the plugin back first, leaving the files empty.
  ASSERT_EQ(run(BF_INSTALL_SCRIPT, {"--from", built.string()}).code, 0);
  fs::create_directories(home / ".claude/plugins");
  std::ofstream(home / ".claude/settings.json") << R"({"enabledPlugins": {}})";
  std::ofstream(home / ".claude/plugins/known_marketplaces.json") << "{}";
  ASSERT_EQ(run(BF_INSTALL_SCRIPT, {"--uninstall"}).code, 0);
  EXPECT_FALSE(fs::exists(home / ".claude"));
}

// What was there before the install stays after the uninstall: the start-at-login folder, and
// Claude Code's files and folders, even when they hold no more than the plugin's removal leaves.
TEST(Install, TheUninstallKeepsTheFoldersAndFilesThatWereThereBefore) {
  fakes::TempHome temp_home;
  const fs::path home = temp_home.path();
  const fs::path built = stand_in_build(home);
  fs::create_directories(home / ".config/autostart");
  fs::create_directories(home / ".claude/plugins");
  std::ofstream(home / ".claude/settings.json") << R"({"enabledPlugins": {}})";
  std::ofstream(home / ".claude/plugins/known_marketplaces.json") << "{}";
  ASSERT_EQ(run(BF_INSTALL_SCRIPT, {"--from", built.string()}).code, 0);

  const Ran uninstalled = run(BF_INSTALL_SCRIPT, {"--uninstall"});
  ASSERT_EQ(uninstalled.code, 0) << uninstalled.out;
  EXPECT_TRUE(fs::is_directory(home / ".config/autostart")) << uninstalled.out;
  EXPECT_EQ(read_file(home / ".claude/settings.json"), R"({"enabledPlugins": {}})");
  EXPECT_EQ(read_file(home / ".claude/plugins/known_marketplaces.json"), "{}");
}
