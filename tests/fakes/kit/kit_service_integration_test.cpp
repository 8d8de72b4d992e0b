// What the README's hand trial relies on from the kit: the packages it names can be added to a
// project (the registry knows them, the picker lists them), the creator's working copy reads
// as the package it is, and the script that starts the program says what it takes and gives
// the program a home of its own, while pages still open in the user's own session.
#include "desktop/creator/local_package_folder.hpp"
#include "desktop/projects/verify_packages.hpp"
#include "fakes/files.hpp"
#include "fakes/kit_service.hpp"
#include "fakes/package_folders.hpp"
#include "fakes/run_program.hpp"
#include "fakes/scoped_env.hpp"
#include "fakes/temp_home.hpp"
#include "fakes/test_time.hpp"

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using namespace std::chrono_literals;

class Kit : public ::testing::Test {
protected:
  fakes::TempHome home_;
  fakes::ScopedEnv env_;
};

class KitService : public Kit {
protected:
  fakes::KitService kit_{fakes::KitOptions{.port = 0, .state = home_.path() / "kit"}};
};

TEST_F(KitService, ThePackagesTheTrialNamesCanBeAddedToAProject) {
  ASSERT_TRUE(kit_.listening());
  env_.set("BF_CLOUD_API_ORIGIN", kit_.origin());
  auto report = desktop::projects::verify_package_specs(
      {"ada/rig-tools", "acme/core-lib", "acme/pyro-tools"}, std::nullopt);
  ASSERT_TRUE(report.has_value()) << report.error().message;
  EXPECT_TRUE(report->issues.empty()) << report->issues.size() << " unavailable, the first "
                                      << (report->issues.empty() ? "" : report->issues[0].slug);
  EXPECT_TRUE(report->unchecked.empty());

  httplib::Client client(kit_.origin());
  client.set_default_headers({{"Authorization", "Bearer try-access"}});
  const auto library = client.Get("/v1/user/library");
  ASSERT_TRUE(library);
  const Json licenses = Json::parse(library->body)["licenses"];
  std::vector<std::string> listed;
  for (const auto& license : licenses)
    listed.push_back(license["packageTitle"]);
  for (const std::string title : {"Core Lib", "Pyro Tools", "Rig Tools"})
    EXPECT_NE(std::ranges::find(listed, title), listed.end()) << title << " in the picker";
}

// zel run with the program's home finds the kit's registry, as the README and the banner say.
TEST_F(KitService, ZelFindsTheKitsRegistryInTheProgramsHome) {
  ASSERT_TRUE(kit_.listening());
  EXPECT_EQ(fakes::read_file(kit_.program_home() / ".zel" / "config.toml"),
            "# The hand-trial kit's registry, for the program and for zel.\n" +
                kit_.registry_entry());
  platform::SpawnOptions search{.program = BF_ZEL, .args = {"search", "pyro"}};
  search.extra_env = {{"HOME", kit_.program_home().string()},
                      {"USERPROFILE", kit_.program_home().string()}};
  search.working_dir = kit_.program_home();
  const std::string found = fakes::program_output(search);
  EXPECT_NE(found.find("acme/pyro-tools 1.0.0"), std::string::npos) << found;

  // A configuration the program wrote meanwhile is left as it is.
  fakes::write_text(kit_.program_home() / ".zel" / "config.toml", "# the program's own\n");
  fakes::KitService again{fakes::KitOptions{.port = 0, .state = home_.path() / "kit"}};
  EXPECT_EQ(fakes::read_file(kit_.program_home() / ".zel" / "config.toml"),
            "# the program's own\n");
}

// With a home of the user's own, whose ~/.zel/config.toml names the default registry first and
// this machine cannot reach its service, the banner's setting still installs the kit's packages:
// the entry in a package folder's own .zel/config.toml, not after the default registry.
TEST_F(KitService, TheBannersZelSettingInstallsWhereTheDefaultRegistryCannotBeAsked) {
  ASSERT_TRUE(kit_.listening());
  const std::string banner = kit_.zel_instructions(BF_ZEL);
  EXPECT_NE(banner.find("in a package folder whose .zel/config.toml holds this entry"),
            std::string::npos)
      << banner;
  const std::string unreachable_default =
      "[[registries]]\nname = \"brackenfold\"\nurl = \"http://127.0.0.1:9/v1/registry\"\n"
      "type = \"api\"\n";
  fakes::write_text(home_.path() / ".zel" / "config.toml",
                    unreachable_default + kit_.registry_entry());
  const fs::path folder = home_.path() / "work" / "shot";
  fakes::write_package(folder, "ada/shot", "0.1.0", {},
                       "[dependencies]\n'acme/pyro-tools' = '1.0.0'\n");
  const auto install = [&] {
    platform::SpawnOptions run{.program = BF_ZEL, .args = {"install"}};
    run.working_dir = folder;
    return fakes::program_output(run);
  };
  const std::string after_the_default = install();
  EXPECT_NE(after_the_default.find("registry 'brackenfold' could not be asked"), std::string::npos)
      << after_the_default;
  EXPECT_FALSE(fs::exists(folder / "zel.lock"));

  fakes::write_text(folder / ".zel" / "config.toml", kit_.registry_entry());
  const std::string in_the_folder = install();
  EXPECT_NE(in_the_folder.find("Installed 1 package"), std::string::npos) << in_the_folder;
  EXPECT_TRUE(fs::exists(folder / "zel.lock"));
}

// The registry answers a version requirement as the service does, with the newest version
// inside it that is not yanked (every build of it); a version it answers only as written, yanked
// or not.
TEST(KitRegistry, AnswersARequirementWithTheNewestVersionInsideIt) {
  const auto entry = [](const std::string& version, Json extra = Json::object()) {
    extra.update(Json{{"name", "acme/core-lib"}, {"vers", version}, {"dl", "http://x/a.tar.gz"}});
    return extra;
  };
  const Json entries = Json::array(
      {entry("1.0.0"), entry("1.2.0"), entry("1.4.0", {{"yanked", true}}), entry("2.1.0"),
       entry("2.1.0", {{"platform", "linux-x86_64"}}), entry("3.0.0-beta.1")});
  struct Case {
    const char* asked;
    std::vector<std::string> answered;
  };
  const Case cases[] = {
      {"1.2.0", {"1.2.0"}},
      {"1.4.0", {"1.4.0"}},
      {"1.1.0", {}},
      {"1", {"1.2.0"}},
      {"~1.2", {"1.2.0"}},
      {"^1.0", {"1.2.0"}},
      {">=1.0, <3", {"2.1.0", "2.1.0"}},
      {"^1.3", {}},
      {"*", {"2.1.0", "2.1.0"}},
      {"latest", {}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> answered;
    for (const auto& build : fakes::registry_builds_for(entries, c.asked))
      answered.push_back(build["vers"]);
    EXPECT_EQ(answered, c.answered) << c.asked;
  }
}

// zel installs a package pinned to a range from the kit's registry, as from the service's.
TEST_F(KitService, ZelInstallsAPackagePinnedToARange) {
  ASSERT_TRUE(kit_.listening());
  for (const std::string requirement : {"1", "~1.2", "^1.0", ">=1.0, <3"}) {
    const fs::path folder = home_.path() / "work" / ("at " + requirement);
    fakes::write_text(folder / ".zel" / "config.toml", kit_.registry_entry());
    fakes::write_package(folder, "ada/shot", "0.1.0", {},
                         "[dependencies]\n'acme/core-lib' = '" + requirement + "'\n");
    platform::SpawnOptions install{.program = BF_ZEL, .args = {"install"}};
    install.working_dir = folder;
    const std::string output = fakes::program_output(install);
    EXPECT_NE(output.find("Installed 1 package"), std::string::npos)
        << requirement << ": " << output;
  }
}

// Started again, the service answers once it has what it kept: the first answer on its port
// lists the saved projects, and a project pushed at once gets an id none of them has.
TEST_F(Kit, AServiceStartedAgainAnswersWithWhatItKept) {
  const fs::path state = home_.path() / "kit";
  const auto client = [](int port) {
    auto made = std::make_unique<httplib::Client>("http://127.0.0.1:" + std::to_string(port));
    made->set_default_headers({{"Authorization", "Bearer try-access"}});
    return made;
  };
  const auto push = [](httplib::Client& to, const std::string& name) {
    const auto pushed = to.Put("/v1/user/projects", Json{{"projects", {{{"name", name}}}}}.dump(),
                               "application/json");
    const Json answer = pushed ? Json::parse(pushed->body, nullptr, false) : Json();
    return answer.is_object() ? answer : Json::object();
  };
  int port = 0;
  std::vector<std::string> saved;
  {
    fakes::KitService first{fakes::KitOptions{.port = 0, .state = state}};
    ASSERT_TRUE(first.listening());
    port = first.cloud().port();
    for (const std::string name : {"Saved 1", "Saved 2"})
      saved.push_back(push(*client(port), name).value("/projects/0/id"_json_pointer, ""));
  }

  // Asked from before the service is started again, until it answers.
  Json first_answer = Json::object();
  Json pushed_at_once = Json::object();
  std::thread asking([&] {
    const auto to = client(port);
    fakes::eventually(
        [&] {
          const auto listed = to->Get("/v1/user/projects?page=1&limit=50");
          if (!listed)
            return false;
          first_answer = Json::parse(listed->body, nullptr, false);
          if (!first_answer.is_object())
            first_answer = {{"unreadable", listed->body}};
          pushed_at_once = push(*to, "Pushed at once");
          return true;
        },
        60s, 1ms);
  });
  fakes::KitService again{fakes::KitOptions{.port = port, .state = state}};
  asking.join();
  ASSERT_TRUE(again.listening());

  std::vector<std::string> listed;
  for (const auto& project : first_answer.value("projects", Json::array()))
    listed.push_back(project.value("name", ""));
  EXPECT_EQ(listed, (std::vector<std::string>{"Saved 1", "Saved 2"})) << first_answer.dump();
  const std::string fresh = pushed_at_once.value("/projects/0/id"_json_pointer, "");
  EXPECT_FALSE(fresh.empty()) << pushed_at_once.dump();
  EXPECT_FALSE((std::ranges::find(saved, fresh) != saved.end())) << fresh << " was a saved one's";
  std::vector<std::string> ids;
  for (const auto& project : again.projects().stored())
    ids.push_back(project.value("id", ""));
  std::ranges::sort(ids);
  EXPECT_TRUE(std::ranges::adjacent_find(ids) == ids.end()) << "an id twice: " << Json(ids).dump();
}

// Made afresh, and mended where an earlier kit wrote its manifest with a placeholder name; a
// manifest the user changed is theirs.
TEST_F(Kit, TheWorkingCopyIsTheCreatorsPackageByName) {
  const std::string compat = "\n[compat]\nhoudini = '>=20.5, <22'\n";
  struct Case {
    const char* what;
    std::optional<std::string> manifest_before;
    std::string name;
  };
  const Case cases[] = {
      {"made afresh", std::nullopt, "Rig Tools"},
      {"an earlier kit's", fakes::manifest_text(fakes::KitCreator::kPackage, "1.1.0", compat),
       "Rig Tools"},
      {"the user's own",
       fakes::manifest_text(fakes::KitCreator::kPackage, "1.1.0", compat) + "# renamed below\n",
       "n"},
  };
  for (const auto& c : cases) {
    const fs::path folder = home_.path() / c.what;
    if (c.manifest_before)
      fakes::write_text(folder / "zel.toml", *c.manifest_before);
    fakes::KitCreator::write_working_copy(folder);
    auto info = desktop::creator::validate_local_package(folder.string());
    ASSERT_TRUE(info.has_value()) << c.what << ": " << info.error().message;
    EXPECT_EQ(info->name, c.name) << c.what;
    EXPECT_EQ(info->identifier, fakes::KitCreator::kPackage) << c.what;
    EXPECT_EQ(info->version, "1.1.0") << c.what;
  }
}

TEST_F(KitService, TheStartScriptSaysWhatItTakesAndGivesTheProgramAHomeOfItsOwn) {
  // The program: writes its arguments, its environment and what xdg-open was run with.
  const fs::path out = home_.path() / "out";
  fs::create_directories(out);
  const fs::path program = home_.path() / "program";
  fakes::write_text(program, "#!/bin/sh\necho \"$@\" >'" + (out / "args").string() + "'\nenv >'" +
                                 (out / "env").string() + "'\nxdg-open https://sign-in.invalid/\n");
  fs::permissions(program, fs::perms::owner_all);
  const fs::path desktop = home_.path() / "desktop-bin";
  fakes::write_text(desktop / "xdg-open",
                    "#!/bin/sh\necho \"$HOME $1\" >'" + (out / "opened").string() + "'\n");
  fs::permissions(desktop / "xdg-open", fs::perms::owner_all);
  const fs::path script = home_.path() / "kit" / "start-brackenfold";
  kit_.write_launcher(script, program);

  platform::SpawnOptions help{.program = script, .args = {"--help"}};
  const std::string usage = fakes::program_output(help);
  EXPECT_TRUE(usage.starts_with("usage: start-brackenfold [--sign-in | brackenfold://LINK]\n"))
      << usage;
  EXPECT_NE(usage.find(kit_.program_home().string()), std::string::npos) << usage;
  EXPECT_NE(usage.find("  start-brackenfold --sign-in\n"), std::string::npos) << usage;
  EXPECT_FALSE(fs::exists(out / "args")) << "--help starts nothing";

  platform::SpawnOptions start{.program = script, .args = {"brackenfold://open"}};
  start.extra_env = {{"PATH", desktop.string() + ":" + std::getenv("PATH")},
                     {"XDG_RUNTIME_DIR", (home_.path() / "user-run").string()},
                     {"WAYLAND_DISPLAY", "wayland-0"}};
  ASSERT_TRUE(fakes::run_to_end(start));
  EXPECT_EQ(fakes::read_file(out / "args"), "brackenfold://open\n");
  const std::string env = "\n" + fakes::read_file(out / "env");
  const std::string own = kit_.program_home().string();
  for (const std::string& expected :
       {"HOME=" + own, "USERPROFILE=" + own, "XDG_CONFIG_HOME=" + own + "/.config",
        "XDG_DATA_HOME=" + own + "/.local/share", "XDG_RUNTIME_DIR=" + own + "/run",
        "WAYLAND_DISPLAY=" + (home_.path() / "user-run/wayland-0").string(),
        "BF_CLOUD_API_ORIGIN=" + kit_.origin()})
    EXPECT_NE(env.find("\n" + expected + "\n"), std::string::npos) << expected << " in\n" << env;
  EXPECT_EQ(fs::status(own + "/run").permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_EQ(fakes::read_file(out / "opened"), home_.path().string() + " https://sign-in.invalid/\n")
      << "a page opens with the user's own home";
}

// Each sign-in the program starts is finished by a link of its own, which --sign-in hands over:
// the program takes a link once, so a second sign-in with the first one's link would never end.
TEST_F(KitService, EachSignInIsFinishedByALinkOfItsOwn) {
  const fs::path args = home_.path() / "args";
  const fs::path program = home_.path() / "program";
  fakes::write_text(program, "#!/bin/sh\necho \"$@\" >'" + args.string() + "'\n");
  fs::permissions(program, fs::perms::owner_all);
  const fs::path script = home_.path() / "kit" / "start-brackenfold";
  kit_.write_launcher(script, program);
  platform::SpawnOptions sign_in{.program = script, .args = {"--sign-in"}};

  EXPECT_FALSE(fakes::run_to_end(sign_in)) << "before any sign-in";
  const std::string before = fakes::program_output(sign_in);
  EXPECT_NE(before.find("no sign-in was started: click \"Sign in with Brackenfold\""),
            std::string::npos)
      << before;
  EXPECT_FALSE(fs::exists(args)) << "nothing started";

  httplib::Client client(kit_.origin());
  std::vector<std::string> links;
  for (int round = 0; round < 3; ++round) {
    const auto started =
        client.Post("/v1/auth/login/initiate", R"({"redirectUri":"brackenfold://callback"})",
                    "application/json");
    ASSERT_TRUE(started);
    EXPECT_EQ(Json::parse(started->body)["state"], fakes::KitService::kSignInState);
    ASSERT_TRUE(fakes::run_to_end(sign_in));
    const std::string link = fakes::read_file(args);
    EXPECT_TRUE(link.starts_with("brackenfold://callback?code=")) << link;
    EXPECT_TRUE(link.ends_with(std::string("&state=") + fakes::KitService::kSignInState + "\n"))
        << link;
    EXPECT_EQ(link, kit_.deep_link() + "\n");
    EXPECT_FALSE((std::ranges::find(links, link) != links.end())) << link << " handed out before";
    links.push_back(link);
  }
  // Nor does a service started again hand out a link of its earlier run.
  fakes::KitService again{fakes::KitOptions{.port = 0, .state = home_.path() / "kit"}};
  ASSERT_TRUE(
      httplib::Client(again.origin()).Post("/v1/auth/login/initiate", "{}", "application/json"));
  EXPECT_FALSE((std::ranges::find(links, again.deep_link() + "\n") != links.end()))
      << again.deep_link();
}

} // namespace

namespace {

// The stand-in installer as an archive unpacks it, run as the program runs it with `env`; its
// output.
std::string run_installer(const fs::path& folder,
                          const std::vector<std::pair<std::string, std::string>>& env) {
  fs::create_directories(folder);
  fs::copy_file(fs::path(BF_FAKE_HOUDINI_DIR) / "houdini.install", folder / "houdini.install",
                fs::copy_options::overwrite_existing);
  fakes::write_text(folder / "version", "20.5.410");
  platform::SpawnOptions install{
      .program = folder / "houdini.install",
      .args = {"--auto-install", "--accept-EULA", "2021-10-13", (folder / "hfs").string()}};
  for (const auto& [name, value] : env)
    install.extra_env[name] = value;
  return fakes::program_output(install);
}

} // namespace

// A program started against the service keeps its environment when the service is started again
// with or without --slow; the installer reads the pace of the service as it is now.
TEST_F(Kit, TheInstallersPaceIsTheServicesAsItRunsNow) {
  const fs::path state = home_.path() / "kit";
  const auto started_with = [&] {
    fakes::KitService quick(fakes::KitOptions{.port = 0, .state = state});
    EXPECT_EQ(fakes::read_file(quick.installer_seconds_file()), "0\n");
    return quick.environment();
  }();
  EXPECT_EQ(run_installer(home_.path() / "quick", started_with).find("Installing files"),
            std::string::npos);

  fakes::KitService slow(fakes::KitOptions{.port = 0, .state = state, .slow = true});
  EXPECT_EQ(fakes::read_file(slow.installer_seconds_file()), "30\n");
  for (const auto& [name, value] : slow.environment())
    EXPECT_NE(name, "BF_FAKE_INSTALLER_SECONDS") << "no pace is fixed in a program's environment";
  // Not the half minute: the pace is read from that file as the install starts.
  fakes::write_text(slow.installer_seconds_file(), "1\n");
  const std::string output = run_installer(home_.path() / "slow", started_with);
  EXPECT_NE(output.find("Installing files (1/1)"), std::string::npos) << output;
}
