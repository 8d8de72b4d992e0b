// The skill documents against the real `zel`: the starter manifest passes `zel check`, and every
// command and option a document shows is one the program's own help lists.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>

#include "fakes/temp_home.hpp"
#include "programs/zel/zel_run.hpp"
#include "skill_documents.hpp"

namespace desktop::claude {
namespace {

using namespace skill_test;
using zel_test::run_zel;
using zel_test::ZelRun;

// The long options a help text lists ("  --profile TEXT  ...", "  -h,--help  ...").
std::set<std::string> listed_options(const std::string& help) {
  static const std::regex option(R"((?:^|\n)\s+(?:-\w,)?(--[a-z-]+))");
  std::set<std::string> options;
  for (auto it = std::sregex_iterator(help.begin(), help.end(), option);
       it != std::sregex_iterator(); ++it)
    options.insert((*it)[1].str());
  return options;
}

// The sub-commands `zel --help` lists under "Subcommands:".
std::set<std::string> listed_commands(const std::string& help) {
  std::set<std::string> commands;
  const std::size_t start = help.find("Subcommands:");
  if (start == std::string::npos)
    return commands;
  static const std::regex command(R"(\n  ([a-z]+)\s)");
  const std::string section = help.substr(start);
  for (auto it = std::sregex_iterator(section.begin(), section.end(), command);
       it != std::sregex_iterator(); ++it)
    commands.insert((*it)[1].str());
  return commands;
}

TEST(SkillDocumentsWithZel, TheStarterManifestPassesZelCheck) {
  fakes::TempHome home;
  const auto folder = home.path() / "starter";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "zel.toml") << skill_file("zel-manifest", "templates/zel.toml");
  const ZelRun run = run_zel({"check", folder.string()});
  EXPECT_EQ(run.code, 0) << run.out << run.err;
  EXPECT_EQ(run.out, "ok\n");
}

TEST(SkillDocumentsWithZel, EveryCommandAndOptionShownIsInTheProgramsHelp) {
  const ZelRun top = run_zel({"--help"});
  ASSERT_EQ(top.code, 0) << top.err;
  const std::set<std::string> commands = listed_commands(top.out);
  const std::set<std::string> top_options = listed_options(top.out);
  ASSERT_FALSE(commands.empty()) << top.out;

  std::map<std::string, std::set<std::string>> command_options;
  for (const Document& document : all_documents()) {
    for (const ZelUse& use : zel_uses(document)) {
      if (use.command.starts_with("--")) {
        EXPECT_TRUE(top_options.contains(use.command))
            << use.document << " shows `zel " << use.command << "`\n"
            << top.out;
        continue;
      }
      if (!commands.contains(use.command)) {
        ADD_FAILURE() << use.document << " shows `zel " << use.command << "`\n" << top.out;
        continue;
      }
      if (!command_options.contains(use.command)) {
        const ZelRun help = run_zel({"help", use.command});
        EXPECT_EQ(help.code, 0) << help.err;
        command_options[use.command] = listed_options(help.out);
      }
      for (const std::string& option : use.options)
        EXPECT_TRUE(command_options[use.command].contains(option))
            << use.document << " shows `zel " << use.command << " " << option << "`";
    }
  }
  EXPECT_FALSE(command_options.empty());
}

} // namespace
} // namespace desktop::claude
