// zel, the package manager's command line for Houdini package creators: the commands and their
// options as the user types them, each handed to its run function.
#include <CLI/CLI.hpp>

#include <exception>
#include <functional>

#include "programs/zel/commands.hpp"
#include "programs/zel/library_warnings.hpp"
#include "programs/zel/output.hpp"

namespace zel_cli {

std::string zel_version() {
  return BF_ZEL_VERSION;
}

namespace {

constexpr std::string_view kFolderHelp = "The package folder (default: the current folder)";

// Where a new user names the registries that install, search and info ask.
constexpr std::string_view kRegistriesHelp =
    "Registries: install, search and info ask the registries of ~/.zel/config.toml (a package\n"
    "folder's .zel/config.toml, or [[registries]] in its zel.toml, take their place), in order.\n"
    "Each is one [[registries]] entry, for example:\n"
    "\n"
    "  [[registries]]\n"
    "  name = \"studio\"\n"
    "  url = \"https://packages.example.com/v1/registry\"\n"
    "  type = \"api\"          # or \"git\" for a git index\n"
    "\n"
    "A registry that cannot be asked fails an install, as it may hold the package; a later one\n"
    "is not asked in its place. To leave a registry out for one folder (one that is down, or\n"
    "the default one on a machine without its service), list only the registries to ask in\n"
    "that folder's .zel/config.toml.\n";

struct Arguments {
  std::string folder;
  std::string text;
  std::string profile = "release";
  std::string out;
  bool locked = false;
  std::string topic;
};

// The action of the command given; empty when none was.
using Action = std::function<int()>;

void add_commands(CLI::App& app, Arguments& args, Action& action, const std::string& overview) {
  auto* init = app.add_subcommand(
      "init", "Write a starter zel.toml into a folder (made when missing); never replaces one");
  init->add_option("folder", args.folder, std::string(kFolderHelp));
  init->callback([&] { action = [&] { return run_init(args.folder); }; });

  auto* check = app.add_subcommand(
      "check",
      "Read zel.toml as Brackenfold reads it: \"ok\", or the error with its line and column");
  check->add_option("folder", args.folder, std::string(kFolderHelp));
  check->callback([&] { action = [&] { return run_check(args.folder); }; });

  auto* install = app.add_subcommand(
      "install", "Install the dependencies into the package store and write zel.lock");
  install->add_option("folder", args.folder, std::string(kFolderHelp));
  install->add_flag("--locked", args.locked,
                    "Install the versions zel.lock names and change nothing");
  install->callback([&] { action = [&] { return run_install(args.folder, args.locked); }; });

  auto* build =
      app.add_subcommand("build", "Run the [stage].prepack steps of a build profile, in order");
  build->add_option("folder", args.folder, std::string(kFolderHelp));
  build->add_option("--profile", args.profile, "The build profile")->capture_default_str();
  build->callback([&] { action = [&] { return run_build(args.folder, args.profile); }; });

  auto* pack = app.add_subcommand(
      "pack", "Pack and sign the package as a release archive; print its path, SHA-256 and key id");
  pack->add_option("folder", args.folder, std::string(kFolderHelp));
  auto* profile =
      pack->add_option("--profile", args.profile, "Pack with this build profile's [stage] rules");
  auto* out = pack->add_option(
      "--out", args.out,
      "The folder the archive goes to (default: [stage].output_dir, else .zel/dist)");
  pack->callback([&, profile, out] {
    action = [&, profile, out] {
      return run_pack(args.folder,
                      profile->count() > 0 ? std::optional(args.profile) : std::nullopt,
                      out->count() > 0 ? std::optional(args.out) : std::nullopt);
    };
  });

  auto* search = app.add_subcommand("search", "Search the configured registries for packages");
  search->add_option("text", args.text, "What to look for")->required();
  search->callback([&] { action = [&] { return run_search(args.text); }; });

  auto* info = app.add_subcommand(
      "info", "Show a package's versions, Houdini range and description from the registries");
  info->add_option("name", args.text, "The package path, creator/slug")->required();
  info->callback([&] { action = [&] { return run_info(args.text); }; });

  auto* help = app.add_subcommand("help", "Show the help of zel or of one command");
  help->add_option("command", args.topic, "The command");
  help->callback([&] {
    action = [&]() -> int {
      if (args.topic.empty()) {
        fmt::print("{}", overview);
        return kExitOk;
      }
      for (CLI::App* command : app.get_subcommands([](CLI::App*) { return true; }))
        if (command->get_name() == args.topic) {
          fmt::print("{}", command->help("zel"));
          return kExitOk;
        }
      fail(fmt::format("no such command: {} (see 'zel help')", args.topic));
      return kExitUsage;
    };
  });
}

} // namespace
} // namespace zel_cli

int main(int argc, char** argv) {
  using namespace zel_cli;
  CLI::App app{"zel, Brackenfold's package manager: make, check, install, build and pack Houdini "
               "packages.",
               "zel"};
  app.set_version_flag("--version", "zel " + zel_version());
  app.footer(std::string(kRegistriesHelp));
  // One command a run, so that the word after `help` is its topic, not a second command.
  app.require_subcommand(0, 1);
  Arguments args;
  Action action;
  // The overview is taken once every command is added and before parsing: once a command is
  // parsed, the app's help is that command's.
  std::string overview;
  add_commands(app, args, action, overview);
  overview = app.help();
  try {
    app.parse(argc, argv);
  } catch (const CLI::Success& done) {
    return app.exit(done); // --help and --version
  } catch (const CLI::ParseError& error) {
    fail(fmt::format("{} (see 'zel --help')", error.what()));
    return kExitUsage;
  }
  if (!action) {
    fmt::print("{}", overview);
    fail("no command given (see 'zel help')");
    return kExitUsage;
  }
  show_library_warnings();
  try {
    return action();
  } catch (const std::exception& error) {
    return fail(fmt::format("internal error: {}", error.what()));
  }
}
