// The hand-trial kit's stand-in for every outside service, on one loopback port: sign-in by
// deep link, a creator's profile with a package of their own, a library of registry packages,
// personal projects and their images kept in a state folder across restarts, an organization
// with a team, SideFX's builds with an installer whose Houdini checks in as a session, the uv
// release for Python requirements, an object store for releases, and "no update". The program
// is pointed at it through environment() (a test build reads those variables).
#pragma once

#include "base/crypto/sha256.hpp"
#include "fakes/fake_cloud.hpp"
#include "fakes/fake_houdini.hpp"
#include "fakes/fake_project_service.hpp"
#include "fakes/fake_sidefx.hpp"
#include "fakes/fake_storage.hpp"
#include "fakes/fake_team_service.hpp"
#include "fakes/files.hpp"
#include "fakes/kit_creator.hpp"
#include "fakes/kit_packages.hpp"
#include "fakes/kit_state.hpp"
#include "fakes/tar_gz.hpp"
#include "platform/host.hpp"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace fakes {

struct KitOptions {
  int port = 0; // 0: a free one
  std::filesystem::path state;
  // Downloads trickle and the Houdini installer takes half a minute, so both can be cancelled.
  bool slow = false;
};

class KitService {
public:
  static constexpr const char* kAccessToken = "try-access";
  static constexpr const char* kSignInState = "try-it";

  explicit KitService(KitOptions options)
      : options_(std::move(options)), cloud_(options_.port), projects_(cloud_),
        teams_(cloud_, kAccessToken, "u-try"), sidefx_(cloud_), creator_(cloud_, storage_) {
    if (!cloud_.listening())
      return;
    std::filesystem::create_directories(options_.state);
    sign_in();
    organizations();
    houdini();
    packages();
    restore();
  }
  KitService(const KitService&) = delete;
  KitService& operator=(const KitService&) = delete;

  bool listening() const { return cloud_.listening(); }
  std::string origin() const { return cloud_.origin(); }
  FakeCloud& cloud() { return cloud_; }
  FakeProjectService& projects() { return projects_; }
  FakeTeamService& teams() { return teams_; }

  // The link the browser hands back once the user has signed in.
  static std::string deep_link() {
    return std::string("brackenfold://callback?code=try-code&state=") + kSignInState;
  }

  // The working copy of the user's own package, from which a release is made.
  std::filesystem::path creator_folder() const { return options_.state / "dev" / "rig-tools"; }

  // The variables that point a test build at this service and its stand-ins.
  std::vector<std::pair<std::string, std::string>> environment() const {
    std::vector<std::pair<std::string, std::string>> vars{
        {"BF_CLOUD_API_ORIGIN", origin()},
        {"BF_UPDATE_ENDPOINT",
         origin() + "/v1/desktop/update/{{target}}/{{arch}}/{{current_version}}"},
        {"BF_UV_RELEASE_ORIGIN", origin()},
        {"FAKE_UV_INDEX", (options_.state / "uv-index.json").string()},
        {"BF_FAKE_INSTALLER_BIN", (options_.state / "houdini-programs" / "bin").string()},
        // Houdinis installed elsewhere on this machine, and SideFX's own launcher, stay out of
        // the trial.
        {"BF_HOUDINI_INSTALL_ROOT", (options_.state / "opt").string()},
        {"BF_SIDEFX_LAUNCHER_CLI", (options_.state / "no-launcher").string()},
    };
    if (options_.slow)
      vars.emplace_back("BF_FAKE_INSTALLER_SECONDS", "30");
    return vars;
  }

  // A shell script at `script` that starts `program` with environment() and its own arguments.
  void write_launcher(const std::filesystem::path& script,
                      const std::filesystem::path& program) const {
    std::string text =
        "#!/bin/sh\n# Starts the test build against the fake cloud service at " + origin() + ".\n";
    for (const auto& [name, value] : environment())
      text += "export " + name + "=" + quoted(value) + "\n";
    text += "exec " + quoted(program.string()) + " \"$@\"\n";
    const auto temporary = script.string() + ".tmp";
    std::ofstream(temporary) << text;
    std::filesystem::permissions(temporary, std::filesystem::perms::owner_all |
                                                std::filesystem::perms::group_read |
                                                std::filesystem::perms::group_exec);
    std::filesystem::rename(temporary, script);
  }

private:
  static std::string quoted(const std::string& text) {
    std::string out = "'";
    for (const char c : text)
      out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
  }

  void sign_in() {
    const std::string user =
        R"({"id":"u-try","email":"ada@example.com","username":"ada","avatarUrl":null})";
    // The program opens only an https sign-in page, which this loopback service cannot serve;
    // the page it names does not exist, and the sign-in is finished by the deep link, as the
    // browser would hand it back.
    cloud_.answer(
        "/v1/auth/login/initiate", 200,
        nlohmann::json{
            {"authUrl", std::string("https://sign-in.invalid/authorize?state=") + kSignInState},
            {"state", kSignInState}}
            .dump());
    cloud_.answer("/v1/auth/token", 200,
                  FakeCloud::token_body(kAccessToken, "try-refresh", 3600, user));
    cloud_.answer("/v1/auth/refresh", 200,
                  FakeCloud::token_body(kAccessToken, "try-refresh", 3600, user));
    cloud_.guard("/v1/user/profile", kAccessToken,
                 R"({"id":"u-try","email":"ada@example.com","username":"ada","name":"Ada",)"
                 R"("avatarUrl":null,"isCreator":true})");
    cloud_.route_prefix("/v1/desktop/update/", [](const LoggedRequest&) {
      return ScriptedAnswer{204, ""};
    });
    cloud_.answer("/v1/activity/launch", 200, "{}");
  }

  // The user's personal organization, and one studio they own with a team of two.
  void organizations() {
    teams_.add_organization({{"name", "Ada"}, {"slug", "ada"}, {"isPersonal", true}});
    teams_.add_organization(
        {{"name", "Acme Studio"}, {"slug", "acme"}, {"isPersonal", false}, {"role", "OWNER"}});
    teams_.add_org_member("acme", {{"id", "u-try"}, {"name", "Ada"}, {"email", "ada@example.com"}},
                          "OWNER");
    teams_.add_org_member("acme", {{"id", "u-bo"}, {"name", "Bo"}, {"email", "bo@example.com"}},
                          "MEMBER");
    teams_.add_team("acme", "fx", "Effects", {{"u-try", "TEAM_ADMIN"}, {"u-bo", "TEAM_MEMBER"}});
  }

  // Two production builds of one Houdini version; the newer one installs the stand-in Houdini,
  // which checks in over the session socket and serves the bridge.
  void houdini() {
    FakeHoudiniInstall programs(options_.state / "houdini-programs");
    if (options_.slow)
      sidefx_.trickle(16 * 1024, std::chrono::milliseconds(250), 1 << 20);
    sidefx_.list({{"20.5", {{"410"}, {"300"}}}});
    sidefx_.publish_installer("20.5", "410");
  }

  void packages() {
    publish_kit_packages(cloud_, options_.state);
    cloud_.answer("/v1/user/library", 200, kit_library(creator_.library_item()).dump());
    std::ofstream(options_.state / "uv-index.json") << kit_python_index().dump();
    // The fake uv packed as this host's release asset, beside `uvx` as the real one has it.
    const std::string folder = "uv-x86_64-unknown-linux-gnu/";
    const auto archive = options_.state / "uv.tar.gz";
    write_tar_gz(archive, {{folder, "dir", "", 0755},
                           {folder + "uv", "file", read_file(BF_FAKE_UV), 0755},
                           {folder + "uvx", "file", "#!/bin/sh\nexit 0\n", 0755}});
    const std::string asset = read_file(archive);
    std::filesystem::remove(archive);
    const std::string path =
        "/astral-sh/uv/releases/download/0.5.9/" + std::string(platform::host().uv_archive_name);
    cloud_.answer(path, ScriptedAnswer{200, asset, "application/octet-stream"});
    cloud_.answer(path + ".sha256",
                  ScriptedAnswer{200,
                                 base::crypto::to_hex(base::crypto::sha256(asset)) + " *" +
                                     std::string(platform::host().uv_archive_name) + "\n",
                                 "text/plain"});
    creator_.write_working_copy(creator_folder());
  }

  // What an earlier run of the service kept, then keeping every change from now on.
  void restore() {
    const auto file = options_.state / "cloud.json";
    restore_state(file, projects_, creator_);
    projects_.changed = [this, file] { save_state(file, projects_, creator_); };
    creator_.changed = [this, file] { save_state(file, projects_, creator_); };
  }

  KitOptions options_;
  FakeCloud cloud_;
  FakeProjectService projects_;
  FakeTeamService teams_;
  FakeSideFx sidefx_;
  FakeStorage storage_;
  KitCreator creator_;
};

} // namespace fakes
