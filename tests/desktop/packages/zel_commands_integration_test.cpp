// The package commands through the dispatcher against loopback registries and a real store:
// the cloud registry written into a missing configuration once, listing, search, versions,
// the compatibility check and removal, with the failures the front-end shows.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "desktop/packages/package_config.hpp"
#include "fakes/capturing_log.hpp"
#include "fakes/command_call.hpp"
#include "fakes/desktop_tools.hpp"
#include "fakes/fake_registry.hpp"
#include "fakes/files.hpp"
#include "fakes/package_folders.hpp"
#include "fakes/scoped_env.hpp"
#include "fakes/temp_home.hpp"

namespace desktop::packages {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct ZelCommands : ::testing::Test {
  fakes::TempHome home;
  fakes::FakeRegistry cloud{"/v1/registry"};
  fakes::ScopedEnv env{"BF_CLOUD_API_ORIGIN", cloud.origin()};
  fs::path config = home.path() / ".zel" / "config.toml";
  fs::path packages = home.path() / ".zel" / "packages";

  // The registries of ~/.zel/config.toml before the cloud one is added.
  void registries(const std::string& toml) { fakes::write_text(config, toml); }

  fakes::CommandAnswer call(std::string_view command, const json& args) {
    auto answer = fakes::call_command(command, args.dump());
    EXPECT_TRUE(answer.has_value()) << command << " is not served";
    return answer.value_or(fakes::CommandAnswer{});
  }
  json ok(std::string_view command, const json& args) {
    const auto answer = call(command, args);
    EXPECT_TRUE(answer.ok) << answer.json;
    return answer.ok ? json::parse(answer.json) : json{};
  }
  json failure(std::string_view command, const json& args) {
    const auto answer = call(command, args);
    EXPECT_FALSE(answer.ok) << answer.json;
    return json::parse(answer.json);
  }
  static json app_error(std::string code, std::string message) {
    return json{{"code", code}, {"message", message}};
  }
};

TEST_F(ZelCommands, AMissingConfigurationGetsTheCloudRegistryOnce) {
  fakes::CapturingLog log;
  EXPECT_EQ(ok("zel_list_packages", json::object()), json::array());
  ASSERT_TRUE(fs::exists(config));
  const std::string written = fakes::read_file(config);
  EXPECT_NE(written.find("name = \"brackenfold\""), std::string::npos) << written;
  EXPECT_NE(written.find(cloud.base_url()), std::string::npos) << written;

  EXPECT_EQ(ok("zel_list_packages", json::object()), json::array());
  EXPECT_EQ(fakes::read_file(config), written);
  const auto persisted = log.messages(base::log::Level::Info, packages::kZelTarget);
  EXPECT_EQ(std::count(persisted.begin(), persisted.end(),
                       "Persisting default Brackenfold registry to ~/.zel/config.toml"),
            1);
}

TEST_F(ZelCommands, TheCloudRegistryIsFoundByItsUrlAndAppendedUnderAFreeName) {
  struct Case {
    std::string toml;
    std::vector<std::string> names; // after loading
    bool rewritten;
  };
  const std::string url = cloud.base_url();
  std::string shouting = "  " + url + "//  ";
  for (char& c : shouting)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const auto entry = [](std::string name, std::string u) {
    return "[[registries]]\nname = '" + name + "'\nurl = '" + u + "'\ntype = 'api'\n";
  };
  const Case cases[] = {
      {entry("mine", shouting), {"mine"}, false},
      {entry("brackenfold", "https://other.example/r"),
       {"brackenfold", "brackenfold-default"},
       true},
      {entry("brackenfold", "https://a.example") +
           entry("brackenfold-default", "https://b.example"),
       {"brackenfold", "brackenfold-default", "brackenfold-default"},
       true},
  };
  for (const Case& c : cases) {
    registries(c.toml);
    auto loaded = packages::load_package_config();
    ASSERT_TRUE(loaded) << loaded.error().message();
    std::vector<std::string> names;
    for (const auto& r : loaded->registries)
      names.push_back(r.name);
    EXPECT_EQ(names, c.names) << c.toml;
    EXPECT_EQ(loaded->registries.back().url, c.rewritten ? url : shouting);
    EXPECT_EQ(fakes::read_file(config) != c.toml, c.rewritten) << c.toml;
  }
}

TEST_F(ZelCommands, ListShowsEachInstalledPackageBySlug) {
  fakes::write_package(packages / "tool@1.2.0", "acme/tool", "1.2.0", {},
                       "description = 'Tools'\nauthors = ['Ada', 'Bea']\n"
                       "[compat]\nhoudini = '>=20.5, <22'\n");
  fakes::write_package(packages / "bare@0.1.0", "acme/bare", "0.1.0");
  json listed = ok("zel_list_packages", json::object());
  std::sort(listed.begin(), listed.end(),
            [](const json& a, const json& b) { return a["name"] < b["name"]; });
  EXPECT_EQ(listed, json::parse(R"([
    {"name":"bare","version":"0.1.0","description":null,"author":null,"source":"local",
     "compatible":true,"houdiniCompat":null,"platform":null,"createdAt":null},
    {"name":"tool","version":"1.2.0","description":"Tools","author":"Ada","source":"local",
     "compatible":true,"houdiniCompat":"20.5","platform":null,"createdAt":null}])"));
}

TEST_F(ZelCommands, SearchSkipsAnUnreachableRegistryAndFailsOnABrokenOne) {
  EXPECT_EQ(failure("zel_search_packages", {{"query", "   "}}),
            app_error("validation_error", "Query must not be empty"));

  registries("[[registries]]\nname = 'down'\nurl = 'http://127.0.0.1:1'\ntype = 'api'\n");
  cloud.search(R"({"packages":[)" +
               fakes::FakeRegistry::entry(
                   "acme/tool", "1.0.0", R"("platform":"linux-x86_64","houdini_compat":">=20.5")") +
               "," + fakes::FakeRegistry::entry("acme/old", "0.1.0", R"("yanked":true)") +
               R"(],"total":2})");
  const json found = ok("zel_search_packages", {{"query", " tool "}});
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0], json::parse(R"({"name":"acme/tool","version":"1.0.0","description":null,
    "author":null,"source":"registry","compatible":true,"houdiniCompat":">=20.5",
    "platform":"linux-x86_64","createdAt":null})"));
  EXPECT_FALSE(found[1]["compatible"].get<bool>()) << "yanked versions stay, incompatible";
  EXPECT_EQ(cloud.requests().back().target, "/v1/registry/packages?q=+tool+")
      << "the query goes out as typed";

  // A registry that answers nonsense fails the search, though the next would answer.
  fakes::FakeRegistry broken;
  broken.search("not json");
  registries("[[registries]]\nname = 'broken'\nurl = '" + broken.base_url() + "'\ntype = 'api'\n");
  const json refused = failure("zel_search_packages", {{"query", "tool"}});
  EXPECT_EQ(refused["code"], "package_error");
  EXPECT_TRUE(refused["message"].get<std::string>().starts_with("Registry search failed: "))
      << refused;
}

TEST_F(ZelCommands, VersionsComeFromTheFirstRegistryThatKnowsThePackageWithoutYanked) {
  fakes::FakeRegistry first;
  registries("[[registries]]\nname = 'first'\nurl = '" + first.base_url() + "'\ntype = 'api'\n");
  first.versions("acme/tool",
                 {fakes::FakeRegistry::entry("acme/tool", "1.0.0"),
                  fakes::FakeRegistry::entry("acme/tool", "1.1.0", R"("yanked":true)")});
  cloud.versions("acme/tool", {fakes::FakeRegistry::entry("acme/tool", "9.0.0")});
  const json versions = ok("zel_get_package_versions", {{"packageName", "acme/tool"}});
  ASSERT_EQ(versions.size(), 1u);
  EXPECT_EQ(versions[0]["version"], "1.0.0");

  cloud.answer("/packages/acme/none", 404, R"({"error":"not found"})");
  first.answer("/packages/acme/none", 404, R"({"error":"not found"})");
  EXPECT_EQ(failure("zel_get_package_versions", {{"packageName", "acme/none"}}),
            app_error("package_error",
                      "Failed to query registry: Package 'acme/none' not found in registry"));
  EXPECT_EQ(failure("zel_get_package_versions", {{"packageName", " "}}),
            app_error("validation_error", "Package name must not be empty"));
  // A name no package can have is refused with its reason, not as a registry failure.
  EXPECT_EQ(failure("zel_get_package_versions", {{"packageName", "acme/pyro tools"}}),
            app_error("validation_error",
                      "Invalid package name: 'pyro tools' in package path 'acme/pyro tools' must "
                      "be lowercase ASCII alphanumeric or hyphens, with no leading or trailing "
                      "hyphen"));
  EXPECT_EQ(failure("zel_get_package_versions", {{"packageName", "pyro-tools"}}),
            app_error("validation_error",
                      "Invalid package name: package path 'pyro-tools' must be in 'creator/slug' "
                      "form (one '/' separator)"));
}

TEST_F(ZelCommands, CompatibilityReadsTheListedRequirement) {
  cloud.versions("acme/tool", {fakes::FakeRegistry::entry("acme/tool", "1.0.0",
                                                          R"("houdini_compat":">=20.5, <21")"),
                               fakes::FakeRegistry::entry("acme/tool", "2.0.0")});
  const auto check = [&](std::string version, std::string houdini) {
    return call(
        "zel_check_compatibility",
        {{"packageName", "acme/tool"}, {"packageVersion", version}, {"houdiniVersion", houdini}});
  };
  EXPECT_EQ(
      json::parse(check("1.0.0", "20.5.278").json),
      json::parse(R"({"compatible":true,"reason":null,"requiredHoudiniVersion":">=20.5, <21"})"));
  EXPECT_EQ(json::parse(check("1.0.0", "21.0.440").json),
            json::parse(R"({"compatible":false,"reason":"Package requires Houdini >=20.5, <21",
                            "requiredHoudiniVersion":">=20.5, <21"})"));
  EXPECT_EQ(json::parse(check("2.0.0", "banana").json),
            json::parse(R"({"compatible":true,"reason":null,"requiredHoudiniVersion":null})"));
  EXPECT_EQ(json::parse(check("1.0", "20.5").json),
            app_error("package_error", "Package not found in registry"));
  EXPECT_EQ(json::parse(check("1.0.0", " ").json),
            app_error("validation_error", "Invalid arguments for compatibility check"));
  EXPECT_EQ(failure("zel_check_compatibility", {{"packageName", "acme/pyro tools"},
                                                {"packageVersion", "1.0.0"},
                                                {"houdiniVersion", "20.5"}}),
            app_error("validation_error",
                      "Invalid package name: 'pyro tools' in package path 'acme/pyro tools' must "
                      "be lowercase ASCII alphanumeric or hyphens, with no leading or trailing "
                      "hyphen"));
}

TEST_F(ZelCommands, RemoveTakesOneStoreVersionAndRefusesNamesThatLeaveTheStore) {
  EXPECT_EQ(failure("zel_remove_package", {{"packageName", "x"}, {"packageVersion", "9.9.9"}}),
            app_error("package_error", "Failed to remove package: Package not found: x@9.9.9"));

  // What a traversing version would reach stays as it is.
  const fs::path victim = home.path() / "victim";
  fakes::write_text(victim / "keep.txt", "keep");
  fakes::write_package(packages / "tool@1.0.0", "acme/tool", "1.0.0");
  struct Refused {
    std::string name, version, message;
  };
  const Refused refused[] = {
      {"tool", "1.0.0/../../..",
       "Invalid package version '1.0.0/../../..': it must not contain '/', '\\', '..' or NUL"},
      {"../victim", "x",
       "Invalid package name '../victim': it must not contain '/', '\\', '..' "
       "or NUL"},
      {"acme/tool", "1.0.0",
       "Invalid package name 'acme/tool': it must not contain '/', '\\', '..' or NUL"},
  };
  for (const Refused& r : refused) {
    EXPECT_EQ(
        failure("zel_remove_package", {{"packageName", r.name}, {"packageVersion", r.version}}),
        app_error("validation_error", r.message));
  }
  EXPECT_TRUE(fs::exists(victim / "keep.txt"));
  EXPECT_TRUE(fs::exists(packages / "tool@1.0.0" / "zel.toml"));

  EXPECT_EQ(ok("zel_remove_package", {{"packageName", "tool"}, {"packageVersion", "1.0.0"}}),
            nullptr);
  EXPECT_FALSE(fs::exists(packages / "tool@1.0.0"));

  // A developer link goes as a link; its target stays.
  const fs::path work = fakes::write_package(home.path() / "work", "acme/dev", "0.1.0");
  fs::create_directory_symlink(work, packages / "dev@0.1.0");
  EXPECT_EQ(ok("zel_remove_package", {{"packageName", "dev"}, {"packageVersion", "0.1.0"}}),
            nullptr);
  EXPECT_FALSE(fs::exists(fs::symlink_status(packages / "dev@0.1.0")));
  EXPECT_TRUE(fs::exists(work / "zel.toml"));
}

TEST_F(ZelCommands, OpenInstallDirShowsTheStoreFolderOfTheSlug) {
  fakes::DesktopTools tools(home.path() / "tools");
  fakes::write_package(packages / "tool@1.0.0", "acme/tool", "1.0.0");
  EXPECT_EQ(ok("zel_open_package_install_dir",
               {{"packageName", "acme/tool"}, {"packageVersion", "1.0.0"}}),
            nullptr);
  ASSERT_TRUE(tools.wait_for_calls(1));
  EXPECT_EQ(tools.calls()[0],
            (std::vector<std::string>{"xdg-open", (packages / "tool@1.0.0").string()}));
  EXPECT_EQ(failure("zel_open_package_install_dir",
                    {{"packageName", "acme/tool"}, {"packageVersion", "2.0.0"}}),
            app_error("package_error", "Package not found: tool@2.0.0"));
}

} // namespace
} // namespace desktop::packages
