// One resolution pass over a project's package requests against a loopback registry with
// real archives: what a pass downloads, what it answers locally, what it skips, and the variables
// and hooks the project form is shown.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "base/archive/archive_builders.hpp"
#include "desktop/db/dev_packages.hpp"
#include "desktop/db/migration.hpp"
#include "desktop/packages/fetch_manifest.hpp"
#include "desktop/packages/package_discovery.hpp"
#include "fakes/command_call.hpp"
#include "fakes/fake_registry.hpp"
#include "fakes/package_folders.hpp"
#include "fakes/scoped_env.hpp"
#include "fakes/temp_home.hpp"

namespace desktop::packages {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr std::string_view kToolRuntime = R"(
[runtime]
PYTHONPATH = { method = 'prepend', value = '$ZEL_PACKAGE_ROOT/python' }
HOUDINI_DSO_PATH = { method = 'prepend', value = [
  { when = { install_source = 'dev' }, set = '$ZEL_PACKAGE_ROOT/build' },
  { when = { install_source = 'registry' }, set = '$ZEL_PACKAGE_ROOT/dso' } ] }
WIN_ONLY = { method = 'set', value = [{ when = { os = 'windows' }, set = 'w' }] }
LICENSE_KEY = { method = 'set', required = false }
[scripts]
build = 'make'
bf_setup = 'sh setup.sh'
bf_prepare = 'sh prepare.sh'
)";

struct Discovery : ::testing::Test {
  fakes::TempHome home;
  fakes::FakeRegistry cloud{"/v1/registry"};
  fakes::ScopedEnv env{"BF_CLOUD_API_ORIGIN", cloud.origin()};

  // Publishes a version of `name` with a tar.gz archive; `listed` are the entries of its
  // version list (each an extra JSON tail for one version).
  void publish(const std::string& name, const std::string& version, const std::string& extra) {
    const std::string slug = name.substr(name.find('/') + 1);
    const auto bytes = archive_test::build_tar_gz(
        {{.name = slug + "/zel.toml", .content = fakes::manifest_text(name, version, extra)}});
    const std::string path = "/dl/" + slug + "-" + version + ".tar.gz";
    cloud.answer(path, 200, std::string(bytes.begin(), bytes.end()), "application/octet-stream");
    cloud.builds(name, version,
                 {R"({"name":")" + name + R"(","vers":")" + version + R"(","dl":")" +
                  cloud.base_url() + path + "\"}"});
  }
  std::size_t downloads() const {
    std::size_t count = 0;
    for (const auto& request : cloud.requests())
      count += request.path.find("/dl/") != std::string::npos;
    return count;
  }
  json discover(const json& specs, const json& target = nullptr) {
    const auto answer = fakes::call_command(
        "zel_discover_packages", json{{"packageSpecs", specs}, {"targetId", target}}.dump());
    EXPECT_TRUE(answer && answer->ok) << (answer ? answer->json : "not served");
    return answer && answer->ok ? json::parse(answer->json) : json{};
  }
};

TEST_F(Discovery, OnePassDownloadsTheNewestUnyankedVersionOnceAndShowsWhatItDeclares) {
  publish("acme/tool", "1.10.0", std::string(kToolRuntime));
  cloud.versions("acme/tool",
                 {fakes::FakeRegistry::entry("acme/tool", "1.9.0"),
                  fakes::FakeRegistry::entry("acme/tool", "1.10.0"),
                  fakes::FakeRegistry::entry("acme/tool", "2.0.0", R"("yanked":true)")});
  cloud.answer("/packages/acme/gone", 404, "{}");

  const json found = discover({"acme/tool", "acme/gone", "acme/tool@latest", "acme/tool@1.10.0"});
  EXPECT_EQ(downloads(), 1u) << "the later specs find the package locally";
  const json rows = json::parse(R"([
    {"key":"HOUDINI_DSO_PATH","method":"prepend","value":"$ZEL_PACKAGE_ROOT/dso",
     "packageName":"acme/tool","required":false},
    {"key":"LICENSE_KEY","method":"set","value":"","packageName":"acme/tool","required":true},
    {"key":"PYTHONPATH","method":"prepend","value":"$ZEL_PACKAGE_ROOT/python",
     "packageName":"acme/tool","required":false}])");
  json expected_rows = json::array();
  for (int i = 0; i < 3; ++i)
    for (const auto& row : rows)
      expected_rows.push_back(row);
  EXPECT_EQ(found["envVars"], expected_rows);
  EXPECT_EQ(found["hooks"], json::parse(R"({"acme/tool":["bf_prepare","bf_setup"]})"));
  EXPECT_TRUE(fs::exists(home.path() / ".zel" / "packages" / "tool@1.10.0" / "zel.toml"));

  EXPECT_EQ(discover(json::array()), json::parse(R"({"envVars":[],"hooks":{}})"));
}

TEST_F(Discovery, AProjectsDevLinkTakesThePlaceOfThePublishedPackage) {
  const fs::path work = home.path() / "work" / "tool";
  fakes::write_package(work, "acme/tool", "0.0.1", {}, std::string(kToolRuntime));
  {
    ASSERT_TRUE(db::init_db());
    auto db = db::open_db();
    ASSERT_TRUE(db);
    ASSERT_TRUE(db::insert_dev_package(*db, "acme/tool", "p1", work.string()));
  }
  auto rows = collect_package_env_vars(std::string("p1"), {"acme/tool"}, true);
  ASSERT_TRUE(rows) << rows.error().message;
  ASSERT_EQ(rows->size(), 3u);
  EXPECT_EQ((*rows)[0].value, work.string() + "/build") << "the dev branch";
  EXPECT_EQ((*rows)[2].value, work.string() + "/python");
  EXPECT_TRUE(cloud.requests().empty()) << "nothing asked of a registry";

  // Without the target the link plays no part and the registry is asked.
  cloud.answer("/packages/acme/tool", 404, "{}");
  auto without = collect_package_env_vars(std::nullopt, {"acme/tool"}, true);
  ASSERT_TRUE(without);
  EXPECT_TRUE(without->empty());
}

TEST_F(Discovery, ASpecThatCannotBeFetchedSaysWhy) {
  cloud.builds("acme/ftp", "1.0.0",
               {R"({"name":"acme/ftp","vers":"1.0.0","dl":"ftp://files.example/ftp.zip"})"});
  cloud.versions("acme/old", {fakes::FakeRegistry::entry("acme/old", "1.0.0", R"("yanked":true)")});
  struct Case {
    std::string spec;
    std::string message;
  };
  const Case cases[] = {
      {"acme/ftp@1.0.0", "Could not resolve package acme/ftp@1.0.0: fetch error: Invalid package "
                         "source: Invalid URL: URL must start with https:// or http://: "
                         "ftp://files.example/ftp.zip"},
      {"acme/old", "Could not resolve package acme/old: no versions available for package "
                   "'acme/old'"},
  };
  for (const Case& c : cases) {
    auto resolver = open_package_resolver(std::nullopt);
    ASSERT_TRUE(resolver);
    auto fetched = fetch_manifest(*resolver, c.spec);
    ASSERT_FALSE(fetched) << c.spec;
    EXPECT_EQ(fetched.error().code, ErrorCode::PackageError);
    EXPECT_EQ(fetched.error().message, c.message);
  }
}

} // namespace
} // namespace desktop::packages
