// The self-update plugin against a loopback update server: the check, the signature check
// and the installation over a temporary install folder.
#include "plugin_test_support.hpp"

#include "fakes/files.hpp"
#include "fakes/http_server.hpp"
#include "fakes/minisign_signer.hpp"
#include "fakes/scoped_env.hpp"
#include "fakes/tar_gz.hpp"
#include "fakes/temp_home.hpp"
#include "platform/process/self_process.hpp"
#include "webview/plugins/updater/install_archive.hpp"
#include "webview/plugins/updater/updater_plugin.hpp"

using namespace plugin_test;
namespace fs = std::filesystem;

namespace {

const Module kUpdater{"updater", {"check", "download", "download_and_install", "install"}};
const std::string kPath = "/v1/desktop/update/linux/x86_64/1.2.3";

fs::path fresh_dir(const fs::path& dir) {
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

std::string program_name() {
  return platform::own_executable().filename().string();
}

// An install folder holding the "old version" of the running program.
fs::path old_install(const fs::path& dir) {
  fresh_dir(dir);
  std::ofstream(dir / program_name()) << "old";
  fs::permissions(dir / program_name(), fs::perms::owner_all);
  std::ofstream(dir / "old-only.txt") << "old";
  return dir;
}

std::string manifest(const std::string& version, const std::string& url,
                     const std::string& signature) {
  return Json{{"version", version},
              {"notes", "Fixes."},
              {"pub_date", "2024-05-01T10:00:00Z"},
              {"platforms", {{"linux-x86_64", {{"url", url}, {"signature", signature}}}}}}
      .dump();
}

struct UpdateFixture {
  fakes::TempHome home;
  fakes::ScopedEnv env;
  fakes::HttpServer server;
  fakes::MinisignSigner signer;
  fs::path install_dir;
  std::optional<PluginApp> app;

  explicit UpdateFixture(bool insecure = true) {
    env.set("XDG_CACHE_HOME", (home.path() / ".cache").string());
    install_dir = old_install(home.path() / "install" / "app");
    auto context = context_granting({kUpdater});
    context.config.plugins["updater"] = Json{
        {"endpoints",
         {"http://127.0.0.1:" + std::to_string(server.port()) +
          "/v1/desktop/update/{{target}}/{{arch}}/{{current_version}}"}},
        {"pubkey", signer.public_key_base64()},
        {"windows", {{"installMode", "quiet"}}},
        {"dangerousInsecureTransportProtocol",
         insecure}}.dump();
    webview::UpdaterOptions options;
    options.install_dir = install_dir;
    app.emplace(std::move(context), plugins(webview::make_updater_plugin(options)));
  }

  // Serves a release whose archive holds `entries`, signed by `by`.
  void serve_release(const std::vector<fakes::TarEntrySpec>& entries,
                     const fakes::MinisignSigner& by) {
    const fs::path archive = home.path() / "release.tar.gz";
    ASSERT_TRUE(fakes::write_tar_gz(archive, entries));
    const std::string bytes = fakes::read_file(archive);
    server.route("/download/app.tar.gz", {200, bytes, "application/gzip"});
    server.route(
        kPath, {200, manifest("1.3.0", server.url("/download/app.tar.gz"), by.sign_base64(bytes))});
  }
};

} // namespace

TEST(UpdaterConfig, EndpointPlaceholdersAreFilledInBothSpellings) {
  EXPECT_EQ(webview::fill_endpoint("https://api.x.com/v1/desktop/update/{{target}}/{{arch}}/"
                                   "{{current_version}}",
                                   "linux", "x86_64", "0.49.3"),
            "https://api.x.com/v1/desktop/update/linux/x86_64/0.49.3");
  EXPECT_EQ(
      webview::fill_endpoint("https://h/%7B%7Btarget%7D%7D/%7b%7barch%7d%7d?v={{current_version}}",
                             "windows", "x86_64", "1.0.0-rc 1"),
      "https://h/windows/x86_64?v=1.0.0-rc%201");
  const auto config = webview::parse_updater_config(
      R"({"endpoints":["https://a/{{target}}"],"pubkey":"k","windows":{"installMode":"quiet"}})");
  ASSERT_TRUE(config.has_value());
  EXPECT_EQ(config->windows_install_mode, "quiet");
  EXPECT_FALSE(config->allow_insecure_transport);
  EXPECT_FALSE(webview::parse_updater_config(R"({"endpoints":["x"]})").has_value());
}

TEST(UpdaterManifest, NeedsAUrlAndASignatureForThisPlatform) {
  const auto ok =
      webview::parse_release_manifest(manifest("v2.0.0", "https://d/a", "sig"), "linux-x86_64");
  ASSERT_TRUE(ok.has_value()) << ok.error().message();
  EXPECT_EQ(ok->version, "2.0.0");
  EXPECT_EQ(ok->notes, "Fixes.");
  const auto flat = webview::parse_release_manifest(
      R"({"version":"2.0.0","url":"https://d/a","signature":"s"})", "linux-x86_64");
  EXPECT_TRUE(flat.has_value());
  struct Case {
    const char* json;
    const char* error;
  } cases[] = {
      {R"({"version":"2.0.0","url":"https://d/a"})", "the release manifest has no signature"},
      {R"({"version":"2.0.0","signature":"s"})", "the release manifest has no download url"},
      {R"({"version":"2.0.0","platforms":{"windows-x86_64":{"url":"u","signature":"s"}}})",
       "the release has no download for the platform linux-x86_64"},
      {R"({"url":"u","signature":"s"})", "the release manifest has no version"},
      {"[]", "the update endpoint did not answer with a JSON object"},
  };
  for (const auto& c : cases) {
    const auto parsed = webview::parse_release_manifest(c.json, "linux-x86_64");
    ASSERT_FALSE(parsed.has_value()) << c.json;
    EXPECT_EQ(parsed.error().detail, c.error);
  }
}

TEST(Updater, NoContentMeansNoUpdateAndFailuresAreReported) {
  UpdateFixture f;
  f.server.route(kPath, {204, ""});
  const auto none = f.app->call("plugin:updater|check");
  EXPECT_TRUE(none.ok) << none.value;
  EXPECT_EQ(none.value, nullptr);
  const auto requests = f.server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].path, kPath);
  EXPECT_EQ(requests[0].headers.find("Accept")->second, "application/json");

  f.server.route(kPath, {500, "oops"});
  const auto failed = f.app->call("plugin:updater|check");
  EXPECT_FALSE(failed.ok);
  EXPECT_EQ(failed.value,
            "the update endpoint " + f.server.url(kPath) + " answered with status 500");

  f.server.route(kPath, {200, manifest("1.2.3", "http://x/a", "s")});
  EXPECT_EQ(f.app->call("plugin:updater|check").value, nullptr) << "the same version";
  f.server.route(kPath, {200, R"({"version":"1.3.0","url":"http://x/a"})"});
  EXPECT_FALSE(f.app->call("plugin:updater|check").ok);
}

TEST(Updater, PlainHttpIsRefusedUnlessTheSettingsAllowIt) {
  UpdateFixture f(/*insecure=*/false);
  f.server.route(kPath, {204, ""});
  const auto refused = f.app->call("plugin:updater|check");
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.value, "the URL " + f.server.url(kPath) + " is not an https URL");
  EXPECT_TRUE(f.server.requests().empty());
}

TEST(Updater, AnUpdateWithABadSignatureIsNotInstalled) {
  UpdateFixture f;
  const fakes::MinisignSigner stranger;
  f.serve_release({{program_name(), "file", "new", 0755}}, stranger);
  const auto found = f.app->call("plugin:updater|check");
  ASSERT_TRUE(found.ok) << found.value;
  EXPECT_EQ(found.value["version"], "1.3.0");
  EXPECT_EQ(found.value["currentVersion"], "1.2.3");
  EXPECT_EQ(found.value["date"], "2024-05-01T10:00:00Z");
  EXPECT_EQ(found.value["body"], "Fixes.");
  const auto refused =
      f.app->call("plugin:updater|download_and_install", {{"rid", found.value["rid"]}});
  EXPECT_FALSE(refused.ok);
  EXPECT_TRUE(refused.value.get<std::string>().starts_with("the update's signature is not valid"))
      << refused.value;
  EXPECT_EQ(fakes::read_file(f.install_dir / program_name()), "old");
  EXPECT_FALSE(f.app->call("plugin:updater|install", {{"rid", found.value["rid"]}}).ok)
      << "nothing was downloaded";
}

TEST(Updater, AGoodUpdateIsDownloadedWithProgressVerifiedAndInstalled) {
  UpdateFixture f;
  f.serve_release({{"app", "dir", "", 0755},
                   {"app/" + program_name(), "file", "new", 0755},
                   {"app/lib/libx.so.1", "file", "lib"},
                   {"app/lib/libx.so", "symlink", "", 0777, "libx.so.1"}},
                  f.signer);
  const auto found = f.app->call("plugin:updater|check");
  ASSERT_TRUE(found.ok) << found.value;
  const auto downloaded =
      f.app->call("plugin:updater|download", {{"rid", found.value["rid"]}, {"onEvent", 41}});
  ASSERT_TRUE(downloaded.ok) << downloaded.value;
  EXPECT_EQ(fakes::read_file(f.install_dir / program_name()), "old") << "not installed yet";
  const auto installed = f.app->call("plugin:updater|install", {{"rid", found.value["rid"]}});
  ASSERT_TRUE(installed.ok) << installed.value;
  EXPECT_EQ(fakes::read_file(f.install_dir / program_name()), "new");
  EXPECT_FALSE(fs::exists(f.install_dir / "old-only.txt"));
  EXPECT_EQ(fs::read_symlink(f.install_dir / "lib/libx.so"), "libx.so.1");
  EXPECT_EQ(fakes::names_in(f.install_dir.parent_path()), std::vector<std::string>{"app"})
      << "nothing is left beside the install folder";

  const auto events = f.app->host().events("main");
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(Json::parse(events.front().payload_json)["event"], "Started");
  EXPECT_EQ(Json::parse(events.back().payload_json)["event"], "Finished");
  std::uint64_t total = 0;
  for (const auto& e : events) {
    EXPECT_EQ(e.handler, 41u);
    const auto payload = Json::parse(e.payload_json);
    if (payload["event"] == "Progress")
      total += payload["data"]["chunkLength"].get<std::uint64_t>();
  }
  EXPECT_EQ(total, fakes::read_file(f.home.path() / "release.tar.gz").size());
}

TEST(InstallArchive, RefusesArchivesThatLeaveTheFolderOrLackTheProgram) {
  fakes::TempHome home;
  const fs::path install = home.path() / "app";
  const fs::path archive = home.path() / "a.tar.gz";
  struct Case {
    std::vector<fakes::TarEntrySpec> entries;
    const char* error_start;
  };
  const std::string name = program_name();
  const Case cases[] = {
      {{{name, "file", "x", 0755}, {"../evil", "file", "x"}},
       "the update archive cannot be installed: the entry ../evil leaves the install folder"},
      {{{name, "file", "x", 0755}, {"/abs", "file", "x"}},
       "the update archive cannot be installed: the entry /abs leaves the install folder"},
      {{{name, "file", "x", 0755}, {"out", "symlink", "", 0777, "../../etc"}},
       "the update archive cannot be installed: the link out points outside"},
      // Each link alone stays inside; followed one after the other they leave.
      {{{name, "file", "x", 0755},
        {"a", "symlink", "", 0777, "."},
        {"a/b", "symlink", "", 0777, ".."},
        {"b/escaped.txt", "file", "x"}},
       "the update archive cannot be installed: the link a/b points outside"},
      {{{name, "file", "x", 0755},
        {"up", "symlink", "", 0777, "here/.."},
        {"here", "symlink", "", 0777, "."},
        {"up/escaped.txt", "file", "x"}},
       "the update archive cannot be installed: the entry up/escaped.txt leaves"},
      {{{name, "file", "x", 0755},
        {"up", "symlink", "", 0777, "here/.."},
        {"here", "symlink", "", 0777, "."}},
       "the update archive cannot be installed: the link up points outside"},
      {{{"other", "file", "x", 0755}}, "the update archive does not contain the program"},
      {{{name, "file", "not executable", 0644}}, "the update archive does not contain the program"},
  };
  for (const auto& c : cases) {
    old_install(install);
    ASSERT_TRUE(fakes::write_tar_gz(archive, c.entries));
    const auto result = webview::install_update_archive(archive, install, name);
    ASSERT_FALSE(result.has_value()) << c.error_start;
    EXPECT_TRUE(result.error().message().starts_with(c.error_start)) << result.error().message();
    EXPECT_EQ(fakes::read_file(install / name), "old");
    EXPECT_EQ(fakes::names_in(home.path()), (std::vector<std::string>{"a.tar.gz", "app"}))
        << "no staging folder is left behind and nothing is written beside the install folder";
    EXPECT_FALSE(fs::exists(home.path() / "escaped.txt"));
    std::vector<std::string> old_names{"old-only.txt", name};
    std::ranges::sort(old_names);
    EXPECT_EQ(fakes::names_in(install), old_names) << "the installed program is unchanged";
  }
}

TEST(InstallArchive, AFileEntryReplacesALinkInsteadOfWritingThroughIt) {
  fakes::TempHome home;
  const fs::path install = old_install(home.path() / "app");
  const fs::path archive = home.path() / "a.tar.gz";
  // When `up` is made, `here` does not exist yet and the link looks harmless.
  ASSERT_TRUE(fakes::write_tar_gz(archive, {{program_name(), "file", "new", 0755},
                                            {"up", "symlink", "", 0777, "here/../escaped.txt"},
                                            {"here", "symlink", "", 0777, "."},
                                            {"up", "file", "content"}}));
  const auto result = webview::install_update_archive(archive, install, program_name());
  ASSERT_TRUE(result.has_value()) << result.error().message();
  EXPECT_FALSE(fs::exists(home.path() / "escaped.txt"));
  EXPECT_FALSE(fs::is_symlink(install / "up"));
  EXPECT_EQ(fakes::read_file(install / "up"), "content");
}

TEST(InstallArchive, AFolderThatCannotTakeTheUpdateGivesAClearError) {
  fakes::TempHome home;
  const fs::path archive = home.path() / "a.tar.gz";
  ASSERT_TRUE(fakes::write_tar_gz(archive, {{program_name(), "file", "x", 0755}}));
  // /sys is read-only, for root too.
  const auto result = webview::install_update_archive(archive, "/sys/kernel", program_name());
  ASSERT_FALSE(result.has_value());
  EXPECT_TRUE(result.error().is<webview::FolderNotWritable>());
  EXPECT_TRUE(result.error().message().starts_with(
      "cannot install the update: the install folder /sys/kernel is not writable"))
      << result.error().message();
}
