// The lifecycle hooks a preparation runs, for real: shell-script hooks of packages in a real
// store and project, each appending its package and name to one record.
#include <gtest/gtest.h>

#include "desktop/prepare/package_hooks.hpp"
#include "fakes/capturing_log.hpp"
#include "fakes/files.hpp"
#include "fakes/package_folders.hpp"
#include "fakes/temp_home.hpp"

namespace desktop::prepare {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kStateTarget =
    "brackenfold_desktop_lib::commands::project::bf_install_state";

struct PackageHooks : ::testing::Test {
  fakes::TempHome home;
  fs::path project = home.path() / "project";
  fs::path record = home.path() / "hooks.txt";

  // A store package of the project whose hooks append "<slug> <hook>" to the record;
  // `failing` exits 1 instead.
  void install(const std::string& slug, const std::string& failing = "") {
    std::string scripts = "[scripts]\n";
    for (const char* hook : {"bf_install", "bf_enable", "bf_disable", "bf_uninstall"})
      scripts += std::string(hook) + " = 'sh hook.sh " + hook + "'\n";
    fakes::write_package(home.path() / ".zel" / "packages" / (slug + "@1.0.0"), "acme/" + slug,
                         "1.0.0",
                         {{"hook.sh", "echo \"" + slug + " $1\" >> '" + record.string() +
                                          "'\n[ \"$1\" != '" + failing + "' ]\n"}},
                         scripts);
    fakes::write_text(project / ".zel" / "packages" / ("acme." + slug + ".json"), "{}");
  }
  // Every name of the diff, list after list: an order for the tests that do not look at it.
  static std::vector<std::string> names_of(const projects::InstallStateDiff& diff) {
    std::vector<std::string> names;
    for (const auto* list : {&diff.newly_disabled, &diff.newly_enabled, &diff.removed_enabled,
                             &diff.removed_disabled, &diff.added_enabled, &diff.added_disabled})
      names.insert(names.end(), list->begin(), list->end());
    return names;
  }
  // The record's lines, in order.
  std::vector<std::string> all_ran() {
    std::vector<std::string> lines;
    std::istringstream text(fs::exists(record) ? fakes::read_file(record) : "");
    for (std::string line; std::getline(text, line);)
      lines.push_back(line);
    return lines;
  }
  // The record's lines of one package, in order.
  std::vector<std::string> ran(const std::string& slug) {
    std::vector<std::string> lines;
    std::istringstream text(fs::exists(record) ? fakes::read_file(record) : "");
    for (std::string line; std::getline(text, line);)
      if (line.starts_with(slug + " "))
        lines.push_back(line.substr(slug.size() + 1));
    return lines;
  }
};

TEST_F(PackageHooks, AddedPackagesInstallThenEnableAndAFailedInstallIsRetriedLater) {
  install("alpha");
  install("beta", "bf_install");
  install("plain");
  fakes::write_package(home.path() / ".zel" / "packages" / "quiet@1.0.0", "acme/quiet", "1.0.0");
  fakes::write_text(project / ".zel" / "packages" / "acme.quiet.json", "{}");

  projects::InstallStateDiff diff;
  diff.added_enabled = {"acme/alpha", "acme/beta", "acme/quiet"};
  diff.newly_enabled = {"acme/plain"};
  fakes::CapturingLog log;
  auto installed = run_post_sync_hooks(project, diff, names_of(diff));
  EXPECT_EQ(installed, (std::vector<std::string>{"acme/alpha", "acme/quiet"}))
      << "a package without the hook counts as installed; a failed hook does not";
  EXPECT_EQ(ran("alpha"), (std::vector<std::string>{"bf_install", "bf_enable"}));
  EXPECT_EQ(ran("beta"), (std::vector<std::string>{"bf_install", "bf_enable"}));
  EXPECT_EQ(ran("plain"), (std::vector<std::string>{"bf_enable"})) << "re-enabled: no install";
  const auto warnings = log.messages(base::log::Level::Warn, kStateTarget);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_TRUE(warnings[0].starts_with("bf_install failed for acme/beta: ")) << warnings[0];
  EXPECT_TRUE(warnings[0].ends_with(" (will retry on next prepare)")) << warnings[0];
  EXPECT_EQ(log.messages(base::log::Level::Info, kStateTarget).size(), 4u)
      << "completion lines for the hooks that ran and passed";
}

TEST_F(PackageHooks, DisabledAndRemovedPackagesRunTheirHooksWhileTheirFilesAreThere) {
  install("alpha");
  install("beta");
  install("gamma");
  projects::InstallStateDiff diff;
  diff.newly_disabled = {"acme/alpha"};
  diff.removed_enabled = {"acme/beta"};
  diff.removed_disabled = {"acme/gamma", "acme/gone"};
  fakes::CapturingLog log;
  run_pre_sync_hooks(project, diff, names_of(diff));
  EXPECT_EQ(ran("alpha"), (std::vector<std::string>{"bf_disable"}));
  EXPECT_EQ(ran("beta"), (std::vector<std::string>{"bf_disable", "bf_uninstall"}));
  EXPECT_TRUE(ran("gamma").empty()) << "removed while disabled, files still there: no hook";
  EXPECT_EQ(log.messages(base::log::Level::Warn, kStateTarget),
            std::vector<std::string>{
                "Skipping bf_uninstall for acme/gone — package files are absent (was disabled "
                "before being removed). If permanent-removal cleanup is required, the package "
                "author should perform it inside bf_disable instead."});
}

// The hooks follow the project's order of its packages, not the folder's listing order: the
// project here lists its packages in the reverse of the order the file system lists them.
TEST_F(PackageHooks, HooksRunInTheProjectsOrderWhateverTheFolderListing) {
  for (const char* slug : {"alpha", "beta", "gamma", "delta"})
    install(slug);
  std::vector<std::string> order;
  for (const auto& entry : fs::directory_iterator(project / ".zel" / "packages")) {
    const std::string file = entry.path().stem().string(); // "acme.<slug>"
    order.insert(order.begin(), "acme/" + file.substr(file.find('.') + 1));
  }
  ASSERT_EQ(order.size(), 4u);
  const auto slug = [](const std::string& name) { return name.substr(name.find('/') + 1); };

  projects::InstallStateDiff added;
  added.added_enabled = order;
  EXPECT_EQ(run_post_sync_hooks(project, added, order), order);
  std::vector<std::string> expected;
  for (const auto& name : order) {
    expected.push_back(slug(name) + " bf_install");
    expected.push_back(slug(name) + " bf_enable");
  }
  EXPECT_EQ(all_ran(), expected);

  fs::remove(record);
  projects::InstallStateDiff removed;
  removed.removed_enabled = order;
  run_pre_sync_hooks(project, removed, order);
  expected.clear();
  for (const auto& name : order) {
    expected.push_back(slug(name) + " bf_disable");
    expected.push_back(slug(name) + " bf_uninstall");
  }
  EXPECT_EQ(all_ran(), expected);
}

TEST_F(PackageHooks, AProjectThatCannotBeListedSkipsThePass) {
  install("alpha");
  fakes::write_text(project / ".zel" / "packages" / "acme.alpha.json", "{}");
  fs::remove_all(home.path() / ".zel" / "packages" / "alpha@1.0.0");
  fakes::write_text(home.path() / ".zel" / "config.toml", "[storage\n");
  projects::InstallStateDiff diff;
  diff.added_enabled = {"acme/alpha"};
  EXPECT_TRUE(run_post_sync_hooks(project, diff, names_of(diff)).empty());
  EXPECT_FALSE(fs::exists(record));
}

} // namespace
} // namespace desktop::prepare
