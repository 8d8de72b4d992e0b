// The hand-trial kit's stand-in for every outside service, on one loopback port: sign-in by
// deep link, a creator's profile with a package of their own, a library of registry packages,
// personal projects and their images kept in a state folder across restarts, an organization
// with a team, SideFX's builds with an installer whose Houdini checks in as a session, the uv
// release for Python requirements, an object store for releases, and "no update". The program
// is pointed at it through environment() (a test build reads those variables); the package
// manager's configuration in the program's home names its registry.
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
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace fakes {

struct KitOptions {
  int port = 0; // 0: a free one
  std::filesystem::path state;
  // Downloads trickle and the Houdini installer takes half a minute, so that both can be
  // watched and the download cancelled.
  bool slow = false;
};

class KitService {
public:
  static constexpr const char* kAccessToken = "try-access";
  static constexpr const char* kSignInState = "try-it";

  explicit KitService(KitOptions options)
      : options_(std::move(options)), cloud_(options_.port, HttpServer::Answering::on_start),
        projects_(cloud_), teams_(cloud_, kAccessToken, "u-try"), sidefx_(cloud_),
        creator_(cloud_, storage_) {
    if (!cloud_.listening())
      return;
    std::filesystem::create_directories(options_.state);
    sign_in();
    organizations();
    houdini();
    packages();
    registry_for_zel();
    restore();
    // Only now: a client answered before the saved state is back would see none of it, and a
    // project pushed meanwhile would get the id of one saved.
    cloud_.start();
  }
  // The cloud's handlers hold the creator below, which does not stop the cloud itself: they
  // stop before it goes (a test takes the kit down while the program still asks).
  ~KitService() { cloud_.stop(); }
  KitService(const KitService&) = delete;
  KitService& operator=(const KitService&) = delete;

  bool listening() const { return cloud_.listening(); }
  std::string origin() const { return cloud_.origin(); }
  FakeCloud& cloud() { return cloud_; }
  FakeProjectService& projects() { return projects_; }
  FakeTeamService& teams() { return teams_; }

  // The link the browser hands back once the user has signed in, for the sign-in the service
  // started last (across restarts too); "" before the first. Each has a code of its own: the
  // program takes a link once, so one link for every sign-in would leave the second waiting.
  std::string deep_link() const {
    const auto file = sign_in_link_file();
    return std::filesystem::exists(file) ? read_file(file) : std::string();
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
        // Read by the installer when it runs, so that a program started before the service
        // was started again with or without --slow installs at the service's pace of now.
        {"BF_FAKE_INSTALLER_SECONDS_FILE", installer_seconds_file().string()},
    };
    return vars;
  }

  // The package manager's entry for the kit's registry, as `~/.zel/config.toml` takes it.
  std::string registry_entry() const {
    return "[[registries]]\nname = \"kit\"\nurl = \"" + origin() +
           "/v1/registry\"\ntype = \"api\"\n";
  }

  // What the banner tells of zel: the program's home names the kit's registry already; a home of
  // the user's own takes it in a package folder's .zel/config.toml, where it is the only one
  // asked. After the default registry in ~/.zel/config.toml, whose service the machine may not
  // reach, it would leave every zel install failing on that one.
  std::string zel_instructions(const std::filesystem::path& zel) const {
    std::string entry;
    std::istringstream lines(registry_entry());
    for (std::string line; std::getline(lines, line);)
      entry += "  " + line + "\n";
    return "zel, the package manager's command line, finds the kit's registry in the program's "
           "home:\n  HOME='" +
           program_home().string() + "' " + zel.string() +
           " search pyro\n"
           "or, with your own home, in a package folder whose .zel/config.toml holds this entry,\n"
           "so that zel asks the kit's registry alone there (added to ~/.zel/config.toml after\n"
           "the default registry, whose service this machine may not reach, it would leave zel\n"
           "install failing on that one):\n" +
           entry;
  }

  // How long the stand-in installer works, as the service was last started: 30 s with slow.
  std::filesystem::path installer_seconds_file() const {
    return options_.state / "installer-seconds";
  }

  // The home the program started by write_launcher() keeps everything in (projects, sign-in,
  // Houdini builds, packages, desktop entries), apart from the user's own.
  std::filesystem::path program_home() const { return options_.state / "home"; }

  // A shell script at `script` that starts `program` with environment() and its own arguments,
  // in a home of its own with its own desktop folders, so that a Brackenfold the user runs for
  // real keeps its data, its desktop entries and its one running instance; `--help` says what it
  // takes.
  void write_launcher(const std::filesystem::path& script,
                      const std::filesystem::path& program) const {
    std::string text = "#!/bin/sh\n# Starts the test build against the fake cloud service at " +
                       origin() + ", with a home of its own.\n";
    text += "case \"$1\" in\n-h|--help)\n  cat <<'USAGE'\n" + launcher_usage(script) +
            "USAGE\n  exit 0 ;;\n--sign-in)\n  link=$(cat " + quoted(sign_in_link_file().string()) +
            " 2>/dev/null) || {\n    echo '" + script.filename().string() +
            ": no sign-in was started: click \"Sign in with Brackenfold\" in the program first'"
            " >&2\n    exit 1\n  }\n  set -- \"$link\" ;;\nesac\n";
    text += "home=" + quoted(program_home().string()) + "\n";
    text += kLauncherHome;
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
  std::string launcher_usage(const std::filesystem::path& script) const {
    const std::string name = script.filename().string();
    return "usage: " + name +
           " [--sign-in | brackenfold://LINK]\n\n"
           "Starts the test build of Brackenfold against the fake cloud service at " +
           origin() + ",\nwith a home of its own, apart from yours: " + program_home().string() +
           "\n(its projects, sign-in, Houdini builds, packages and desktop entries).\n\n"
           "Given a brackenfold:// link, hands it to the program started this way, as the\n"
           "browser does (the program starts first when it does not run). With --sign-in,\n"
           "hands it the link that finishes the sign-in it started last, as the browser does\n"
           "once the user has signed in; each sign-in, after a log out too, has its own:\n"
           "  " +
           name + " --sign-in\n";
  }

  static std::string quoted(const std::string& text) {
    std::string out = "'";
    for (const char c : text)
      out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
  }

  // The launcher's move to the program's home in $home. Pages and folders still open in the
  // user's own session: the program finds an xdg-open there that runs the desktop's with the
  // user's home and folders. The desktop's display and session bus are found through the
  // runtime folder, so they are named by full path before it moves; the runtime folder holds
  // the one-instance lock, so links handed over reach the program started this way.
  static constexpr const char* kLauncherHome =
      R"SH(mkdir -p "$home/run" "$home/bin" && chmod 700 "$home" "$home/run" || exit 1
quote() { printf "'%s'" "$(printf '%s' "$1" | sed "s/'/'\\''/g")"; }
{
  echo '#!/bin/sh'
  echo '# xdg-open as the desktop runs it, with your own home and folders.'
  for name in HOME USERPROFILE XDG_CONFIG_HOME XDG_DATA_HOME XDG_STATE_HOME XDG_CACHE_HOME \
      XDG_RUNTIME_DIR PATH; do
    if eval "[ -n \"\${$name+set}\" ]"; then
      eval "echo \"export $name=\$(quote \"\$$name\")\""
    else
      echo "unset $name"
    fi
  done
  echo 'exec xdg-open "$@"'
} >"$home/bin/xdg-open.tmp" && chmod 755 "$home/bin/xdg-open.tmp" &&
  mv "$home/bin/xdg-open.tmp" "$home/bin/xdg-open" || exit 1
if [ -n "$XDG_RUNTIME_DIR" ]; then
  case "$WAYLAND_DISPLAY" in
  '' | /*) ;;
  *) export WAYLAND_DISPLAY="$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" ;;
  esac
  if [ -z "$DBUS_SESSION_BUS_ADDRESS" ] && [ -S "$XDG_RUNTIME_DIR/bus" ]; then
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$XDG_RUNTIME_DIR/bus"
  fi
fi
export HOME="$home" USERPROFILE="$home" XDG_CONFIG_HOME="$home/.config" \
  XDG_DATA_HOME="$home/.local/share" XDG_STATE_HOME="$home/.local/state" \
  XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$home/run" PATH="$home/bin:$PATH"
)SH";

  void sign_in() {
    const std::string user =
        R"({"id":"u-try","email":"ada@example.com","username":"ada","avatarUrl":null})";
    // The program opens only an https sign-in page, which this loopback service cannot serve;
    // the page it names does not exist, and the sign-in is finished by the deep link, as the
    // browser would hand it back.
    cloud_.answer_with("/v1/auth/login/initiate", [this](const LoggedRequest&) {
      start_sign_in();
      return FakeCloud::json(
          200, nlohmann::json{{"authUrl", std::string("https://sign-in.invalid/authorize?state=") +
                                              kSignInState},
                              {"state", kSignInState}}
                   .dump());
    });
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

  std::filesystem::path sign_in_link_file() const { return options_.state / "sign-in-link"; }

  // A fresh code for the link that finishes this sign-in, unlike every earlier one's, this run's
  // and an earlier run's alike (a program still running may have taken one of those last).
  void start_sign_in() const {
    static std::mutex writing;
    std::lock_guard lock(writing);
    std::random_device random;
    const std::string code =
        "try-code-" + std::to_string(random()) + "-" + std::to_string(random());
    const auto temporary = sign_in_link_file().string() + ".tmp";
    std::ofstream(temporary) << "brackenfold://callback?code=" << code << "&state=" << kSignInState;
    std::filesystem::rename(temporary, sign_in_link_file());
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
    std::ofstream(installer_seconds_file()) << (options_.slow ? "30\n" : "0\n");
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

  // The package manager's configuration in the program's home names the kit's registry, so
  // that `zel` run with that home finds the kit's packages. A configuration already there (the
  // program's own, or an earlier kit's) is left as it is.
  void registry_for_zel() const {
    const auto file = program_home() / ".zel" / "config.toml";
    if (std::filesystem::exists(file))
      return;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << "# The hand-trial kit's registry, for the program and for zel.\n"
                        << registry_entry();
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
