// `zel install` as the real program against a loopback registry and the fake uv: the lock it
// writes read back by the program's reader and used by a package-environment script, the
// locked install, the failures that leave no lock and the store as it was, the progress on
// a terminal and in a pipe, and a package-environment build without the Python package index.
#include "programs/zel/zel_run.hpp"

#include "base/crypto/sha256.hpp"
#include "fakes/connect_proxy.hpp"
#include "fakes/fake_registry.hpp"
#include "fakes/files.hpp"
#include "fakes/package_folders.hpp"
#include "zel/core/pack/packer.hpp"
#include "zel/core/python/uv_fixture.hpp"
#include "zel/core/script_run/prepared_script.hpp"
#include "zel/core/store/lock_file.hpp"
#include "zel/core/tree_hash.hpp"
#include "zel/package/load_manifest.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

#include <sys/stat.h>

namespace zel_test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

class ZelInstall : public zel::core::python_test::UvFixture {
protected:
  void SetUp() override { use_registry(registry_.base_url()); }

  fs::path folder() const { return home_.path() / "work" / "rig"; }
  fs::path store() const { return zel_home() / "packages"; }
  fs::path lock_path() const { return folder() / "zel.lock"; }

  void use_registry(const std::string& url) {
    fakes::write_text(zel_home() / "config.toml",
                      "[[registries]]\nname = 'studio'\nurl = '" + url + "'\ntype = 'api'\n");
  }

  // A package packed by our own packer, served with its checksum as a registry build.
  void publish(const std::string& path, const std::string& version, const std::string& module,
               const std::string& extra_manifest = "") {
    const fs::path source = home_.path() / "src" / path;
    fakes::write_package(source, path, version,
                         {{"python/" + module + ".py", "NAME = '" + module + "'\n"}},
                         extra_manifest);
    const std::string slug = path.substr(path.find('/') + 1);
    auto packed =
        zel::core::pack_package(source, path, version, home_.path() / "dist", std::nullopt,
                                std::nullopt, {}, {{{slug + ".json", "{}"}}, slug});
    ASSERT_TRUE(packed) << packed.error().message();
    const std::string archive = fakes::read_file(packed->archive_path);
    const std::string download = "/dl/" + slug + "-" + version + ".zip";
    registry_.answer(download, 200, archive, "application/octet-stream");
    url_ = registry_.base_url() + download;
    registry_.builds(path, version,
                     {R"({"name":")" + path + R"(","vers":")" + version + R"(","dl":")" + url_ +
                      R"(","cksum":"sha256:)" +
                      base::crypto::to_hex(base::crypto::sha256(archive)) + "\"}"});
  }

  void write_rig(const std::string& dependencies) {
    fakes::write_package(folder(), "acme/rig", "1.0.0", {{"python/rig_helpers.py", "X = 1\n"}},
                         "[dependencies]\n" + dependencies +
                             "[scripts]\nshow = { cmd = \"python3 -c 'import tools_lib; "
                             "print(tools_lib.NAME)'\", package-env = true }\n");
  }

  std::expected<zel::core::PreparedScript, zel::core::ScriptRunError> prepare_show() const {
    auto manifest = zel::package::load_manifest(folder() / "zel.toml");
    EXPECT_TRUE(manifest);
    return zel::core::prepare_package_script_env(
        "show", folder(), *manifest->scripts.entries.find("show"), {}, {}, {});
  }

  std::set<std::string> store_entries() const {
    std::set<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(store(), ec), end; !ec && it != end; it.increment(ec))
      names.insert(it->path().filename().string());
    return names;
  }

  fakes::FakeRegistry registry_{"/v1/registry"};
  std::string url_;
};

TEST_F(ZelInstall, TheLockItWritesIsReadByTheProgramAndItsPackageEnvironmentScriptRuns) {
  publish("acme/tools", "1.0.0", "tools_lib", "[python_dependencies]\nnumpy = '>=1.24'\n");
  write_rig("'acme/tools' = '1.0.0'\n");
  auto before = prepare_show();
  ASSERT_FALSE(before);
  EXPECT_THAT(before.error().message() + before.error().causes().back(),
              HasSubstr("Run 'zel install' to resolve and lock this project's dependencies"));

  const ZelRun installed = run_zel({"install", folder().string()});
  ASSERT_EQ(installed.code, 0) << installed.err;
  EXPECT_EQ(installed.err, "");
  EXPECT_EQ(installed.out, "installed acme/tools\nInstalled 1 package and pinned 1 Python package; "
                           "wrote " +
                               lock_path().string() + "\n");

  auto lock = zel::core::read_lock_file(lock_path());
  ASSERT_TRUE(lock) << lock.error().message();
  EXPECT_EQ(lock->package, (zel::core::LockPackageInfo{"acme/rig", "1.0.0"}));
  ASSERT_EQ(lock->dependencies.size(), 1u);
  const zel::core::LockedDependency& tools = lock->dependencies.at("acme/tools");
  EXPECT_EQ(tools.version, "1.0.0");
  EXPECT_EQ(tools.source, zel::core::LockedSource(zel::core::LockedUrlSource{url_, "1.0.0"}));
  EXPECT_EQ(tools.checksum, zel::core::compute_tree_hash(store() / "tools@1.0.0").value());
  EXPECT_EQ(lock->python_dependencies,
            (std::map<std::string, zel::core::LockedPythonDependency>{{"numpy", {"1.26.4"}}}));
  ASSERT_TRUE(lock->metadata);
  EXPECT_EQ(lock->metadata->platform, "linux-x86_64");
  EXPECT_TRUE(lock->metadata->zel_version && lock->metadata->zel_version->starts_with("0."));

  auto prepared = prepare_show();
  ASSERT_TRUE(prepared) << prepared.error().message();
  EXPECT_EQ(fakes::program_output({.program = "/bin/sh",
                                   .args = {"-c", prepared->command_line},
                                   .working_dir = prepared->working_dir,
                                   .extra_env = prepared->env}),
            "tools_lib\n");

  // A second install finds the package in the store and locks the same.
  const std::string first = fakes::read_file(lock_path());
  ASSERT_EQ(run_zel({"install"}, folder()).code, 0);
  auto again = zel::core::read_lock_file(lock_path());
  ASSERT_TRUE(again);
  EXPECT_EQ(again->dependencies, lock->dependencies);
  EXPECT_EQ(again->python_dependencies, lock->python_dependencies);
}

TEST_F(ZelInstall, LockedInstallsWhatTheLockNamesAndChangesNothing) {
  publish("acme/tools", "1.0.0", "tools_lib");
  write_rig("'acme/tools' = '1.0.0'\n");
  const ZelRun missing = run_zel({"install", "--locked"}, folder());
  EXPECT_EQ(missing.code, 1);
  EXPECT_EQ(missing.err, "error: failed to read TOML lock file " + lock_path().string() +
                             ": No such file or directory\n");

  ASSERT_EQ(run_zel({"install"}, folder()).code, 0);
  const std::string lock = fakes::read_file(lock_path());
  fs::remove_all(store());
  const ZelRun locked = run_zel({"install", "--locked", folder().string()});
  ASSERT_EQ(locked.code, 0) << locked.err;
  EXPECT_THAT(locked.out, HasSubstr("Installed 1 package as zel.lock names them\n"));
  EXPECT_TRUE(fs::exists(store() / "tools@1.0.0" / "zel.toml"));
  EXPECT_EQ(fakes::read_file(lock_path()), lock);

  write_rig("'acme/tools' = '1.0.0'\n'acme/extra' = '2.0.0'\n");
  const ZelRun stale = run_zel({"install", "--locked", folder().string()});
  EXPECT_EQ(stale.code, 1);
  EXPECT_EQ(stale.err, "error: zel.lock does not lock the dependency acme/extra; run 'zel "
                       "install' to update it\n");
  EXPECT_EQ(fakes::read_file(lock_path()), lock);

  // A lock made from another manifest is refused, not followed.
  const std::vector<std::pair<std::string, std::string>> changed = {
      {"'acme/tools' = '2.0.0'\n", "as 1.0.0, but zel.toml asks for 2.0.0"},
      {"'acme/tools' = { path = '../tools' }\n", "as " + url_ +
                                                     " 1.0.0, but zel.toml asks for "
                                                     "../tools"},
  };
  for (const auto& [dependency, words] : changed) {
    write_rig(dependency);
    const ZelRun disagreeing = run_zel({"install", "--locked", folder().string()});
    EXPECT_EQ(disagreeing.code, 1) << dependency;
    EXPECT_EQ(disagreeing.err,
              "error: zel.lock locks acme/tools " + words + "; run 'zel install' to update it\n");
    EXPECT_EQ(fakes::read_file(lock_path()), lock);
  }
}

// What a locked install made: the distributions and versions of every environment's
// site-packages.
std::set<std::string> installed_distributions(const fs::path& venvs) {
  std::set<std::string> found;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(venvs, ec), end; !ec && it != end; it.increment(ec))
    if (it->path().extension() == ".dist-info")
      found.insert(it->path().stem().string());
  return found;
}

// Offline, a lock whose packages the store holds installs without a registry; the Python
// environment is made of the lock's pins, never of a new resolution; and what the lock does not
// answer fails, saying what differs.
TEST_F(ZelInstall, LockedInstallsNeedNoRegistryAndInstallThePinnedPython) {
  publish("acme/tools", "1.0.0", "tools_lib", "[python_dependencies]\nnumpy = '>=1.24'\n");
  write_rig("'acme/tools' = '1.0.0'\n");
  ASSERT_EQ(run_zel({"install"}, folder()).code, 0);
  const std::string lock = fakes::read_file(lock_path());
  ASSERT_THAT(lock, HasSubstr("numpy"));

  // No registry answers now, and a resolution would pick a newer numpy.
  use_registry("http://127.0.0.1:9/none");
  fakes::write_text(home_.path() / "fake-uv" / "uv-index.json",
                    R"({"numpy": ["1.26.4", "1.27.0"]})");
  uv_.clear_runs();
  const ZelRun offline = run_zel({"install", "--locked"}, folder());
  ASSERT_EQ(offline.code, 0) << offline.err;
  EXPECT_EQ(offline.err, "");
  EXPECT_THAT(offline.out,
              HasSubstr("installed acme/tools\nInstalled 1 package as zel.lock names them\n"));
  EXPECT_TRUE(uv_.runs().empty()) << "the environment the install made serves as it is";

  fs::remove_all(zel_home() / "venvs");
  ASSERT_EQ(run_zel({"install", "--locked"}, folder()).code, 0);
  for (const auto& run : uv_.runs())
    EXPECT_FALSE(run.args.size() > 1 && run.args[0] == "pip" && run.args[1] == "compile")
        << "a locked install resolves nothing";
  EXPECT_EQ(installed_distributions(zel_home() / "venvs"), (std::set<std::string>{"numpy-1.26.4"}));
  EXPECT_EQ(fakes::read_file(lock_path()), lock);

  // Files in the store that are not the ones locked fail the install, naming the package.
  fakes::write_text(store() / "tools@1.0.0" / "python" / "tools_lib.py", "changed\n");
  const ZelRun changed = run_zel({"install", "--locked"}, folder());
  EXPECT_EQ(changed.code, 1);
  EXPECT_THAT(changed.err, ::testing::StartsWith("error: The files of acme/tools do not match "
                                                 "zel.lock: expected checksum "));
  EXPECT_THAT(changed.out, Not(HasSubstr("installed acme/tools")))
      << "it was refused, not installed";

  // A lock that pins no version of a declared distribution is refused, not resolved anew.
  fs::remove_all(store());
  use_registry(registry_.base_url());
  const std::string unpinned = lock.substr(0, lock.find("[python_dependencies"));
  fakes::write_text(lock_path(), unpinned);
  const ZelRun stale = run_zel({"install", "--locked"}, folder());
  EXPECT_EQ(stale.code, 1);
  EXPECT_EQ(stale.err, "error: zel.lock pins no version of the Python package numpy, which is "
                       "declared; run 'zel install' to update it\n");
  EXPECT_EQ(fakes::read_file(lock_path()), unpinned);
}

TEST_F(ZelInstall, AFailedResolveWritesNoLockAndInstallsNothing) {
  publish("acme/tools", "1.0.0", "tools_lib");
  struct Case {
    std::string name;
    std::string registry;
    std::string err_start;
  };
  const std::vector<Case> cases = {
      {"missing package", registry_.base_url(),
       "error: Failed to resolve acme/ghost 1.0.0 from registry"},
      {"unreachable registry", "http://127.0.0.1:9/none",
       "error: Failed to resolve acme/ghost 1.0.0 from registry"},
  };
  for (const Case& c : cases) {
    use_registry(c.registry);
    write_rig("'acme/ghost' = '1.0.0'\n'acme/tools' = '1.0.0'\n");
    const ZelRun failed = run_zel({"install", folder().string()});
    EXPECT_EQ(failed.code, 1) << c.name;
    EXPECT_THAT(failed.err, ::testing::StartsWith(c.err_start)) << c.name << failed.err;
    EXPECT_EQ(std::count(failed.err.begin(), failed.err.end(), '\n'), 1) << c.name << failed.err;
    EXPECT_FALSE(fs::exists(lock_path())) << c.name;
    EXPECT_EQ(store_entries(), std::set<std::string>{}) << c.name;
  }
}

// A download that is not the archive the registry vouches for fails the install on one line
// that names the package, and the lock of the last good install stays as it was.
TEST_F(ZelInstall, ADamagedDownloadNamesItsPackageAndKeepsTheEarlierLock) {
  publish("acme/tools", "1.0.0", "tools_lib");
  write_rig("'acme/tools' = '1.0.0'\n");
  ASSERT_EQ(run_zel({"install"}, folder()).code, 0);
  const std::string lock = fakes::read_file(lock_path());

  publish("acme/other", "2.0.0", "other_lib");
  registry_.answer("/dl/other-2.0.0.zip", 200, "not the archive", "application/octet-stream");
  write_rig("'acme/tools' = '1.0.0'\n'acme/other' = '2.0.0'\n");
  const ZelRun failed = run_zel({"install"}, folder());
  EXPECT_EQ(failed.code, 1);
  EXPECT_THAT(failed.err, ::testing::StartsWith("error: Failed to install acme/other: Checksum "
                                                "mismatch: expected "));
  EXPECT_EQ(std::count(failed.err.begin(), failed.err.end(), '\n'), 1) << failed.err;
  EXPECT_EQ(fakes::read_file(lock_path()), lock);
  EXPECT_EQ(store_entries(), std::set<std::string>{"tools@1.0.0"});
}

// A lock kept private, or in another folder behind a link, stays so when an install rewrites
// it; a link that leads nowhere fails the install and changes nothing.
TEST_F(ZelInstall, ARewrittenLockKeepsItsModeAndItsLink) {
  publish("acme/tools", "1.0.0", "tools_lib");
  write_rig("'acme/tools' = '1.0.0'\n");
  const fs::path shared = home_.path() / "shared";
  fs::create_directories(shared);
  const mode_t old_mask = ::umask(022);

  fakes::write_text(lock_path(), "# old\n");
  fs::permissions(lock_path(), static_cast<fs::perms>(0600));
  ASSERT_EQ(run_zel({"install"}, folder()).code, 0);
  EXPECT_EQ(fs::status(lock_path()).permissions() & fs::perms::all, static_cast<fs::perms>(0600));
  EXPECT_TRUE(zel::core::read_lock_file(lock_path()));

  fs::rename(lock_path(), shared / "zel.lock");
  fakes::write_text(shared / "zel.lock", "# old\n");
  fs::create_symlink("../../shared/zel.lock", lock_path());
  ASSERT_EQ(run_zel({"install"}, folder()).code, 0);
  EXPECT_TRUE(fs::is_symlink(lock_path()));
  EXPECT_TRUE(zel::core::read_lock_file(shared / "zel.lock"));
  EXPECT_EQ(fs::status(shared / "zel.lock").permissions() & fs::perms::all,
            static_cast<fs::perms>(0600));
  EXPECT_EQ(fakes::names_in(shared), std::vector<std::string>{"zel.lock"});
  ::umask(old_mask);

  const struct {
    const char* name;
    const char* to;
    const char* err;
  } broken[] = {{"dangling", "../../shared/gone.lock", "No such file or directory"},
                {"a loop", "zel.lock", "Too many levels of symbolic links"}};
  for (const auto& c : broken) {
    fs::remove(lock_path());
    fs::create_symlink(c.to, lock_path());
    const ZelRun failed = run_zel({"install"}, folder());
    EXPECT_EQ(failed.code, 1) << c.name;
    EXPECT_EQ(failed.err,
              "error: failed to write TOML lock file " + lock_path().string() + ": " + c.err + "\n")
        << c.name;
    EXPECT_EQ(fs::read_symlink(lock_path()), c.to) << c.name;
    EXPECT_EQ(fakes::names_in(shared), std::vector<std::string>{"zel.lock"}) << c.name;
  }
}

// A registry that cannot be reached is not one without matches: with none to answer, the
// search fails on one line; with another to answer, it is named in a warning.
TEST_F(ZelInstall, SearchAndInfoTellAnUnreachableRegistryFromAnEmptyAnswer) {
  registry_.search(R"({"packages":[)" + fakes::FakeRegistry::entry("acme/tools", "1.0.0") +
                   R"(],"total":1})");
  const std::string unreachable = "http://127.0.0.1:9/none";
  use_registry(unreachable);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"search", "tools"}, {"info", "acme/tools"}}) {
    const ZelRun failed = run_zel(args);
    EXPECT_EQ(failed.code, 1) << args[0];
    EXPECT_EQ(failed.out, "") << args[0];
    EXPECT_THAT(failed.err, HasSubstr("Failed to connect to registry")) << args[0];
    EXPECT_EQ(std::count(failed.err.begin(), failed.err.end(), '\n'), 1) << failed.err;
  }
  EXPECT_THAT(run_zel({"search", "tools"}).err,
              ::testing::StartsWith("error: Registry search failed: registry studio could not be "
                                    "reached: "));

  fakes::write_text(zel_home() / "config.toml",
                    "[[registries]]\nname = 'gone'\nurl = '" + unreachable +
                        "'\ntype = 'api'\n[[registries]]\nname = 'studio'\nurl = '" +
                        registry_.base_url() + "'\ntype = 'api'\n");
  const ZelRun found = run_zel({"search", "tools"});
  EXPECT_EQ(found.code, 0) << found.err;
  EXPECT_EQ(found.out, "acme/tools 1.0.0\n");
  EXPECT_THAT(found.err, ::testing::StartsWith("warning: registry gone could not be reached: "));

  // A package only a later registry knows is shown, the one that did not answer named.
  registry_.versions("acme/tools", {fakes::FakeRegistry::entry("acme/tools", "1.0.0")});
  const ZelRun info = run_zel({"info", "acme/tools"});
  EXPECT_EQ(info.code, 0) << info.err;
  EXPECT_THAT(info.out, HasSubstr("versions:\n  1.0.0"));
  EXPECT_THAT(info.err, ::testing::StartsWith("warning: registry gone could not be reached: "));

  // What a registry says is printed without its control characters: no escape sequence reaches
  // the terminal and no line breaks in two.
  use_registry(registry_.base_url());
  registry_.versions("acme/tools", {fakes::FakeRegistry::entry(
                                       "acme/tools", "1.0.0",
                                       R"("description":"a\u001b]0;owned\u0007b\nc\u009bd")")});
  const ZelRun shown = run_zel({"info", "acme/tools"});
  EXPECT_EQ(shown.code, 0) << shown.err;
  EXPECT_THAT(shown.out, HasSubstr("\ndescription: a?]0;owned?b c?d\n"));
}

// A build whose package-environment script needs Python packages resolves them on every run;
// with the package index out of reach, from what uv's cache holds, into the environment made
// before. A requirement the cache never saw ends the build, named.
TEST_F(ZelInstall, APackageEnvironmentBuildRunsFromUvsCacheWithoutTheIndex) {
  const auto write_baker = [&](const std::string& requirements) {
    fakes::write_package(folder(), "acme/baker", "1.0.0", {},
                         "[python_dependencies]\nnumpy = '>=1.24'\n"
                         "[scripts]\nbake = { cmd = \"python3 -c 'import numpy; "
                         "print(numpy.__version__)'\", package-env = true, requirements = [" +
                             requirements + "] }\n[stage]\nprepack = ['bake']\n");
  };
  write_baker("");
  const ZelRun online = run_zel({"build", folder().string()});
  ASSERT_EQ(online.code, 0) << online.err;
  EXPECT_THAT(online.out, HasSubstr("\n1.26.4\n"));
  EXPECT_EQ(online.err, "");

  fakes::ScopedEnv unreachable("FAKE_UV_INDEX_UNREACHABLE", "1");
  uv_.clear_runs();
  const ZelRun offline = run_zel({"build", folder().string()});
  ASSERT_EQ(offline.code, 0) << offline.err;
  EXPECT_THAT(offline.out, HasSubstr("\n1.26.4\n"));
  EXPECT_THAT(offline.err, ::testing::MatchesRegex("warning: The Python package index cannot be "
                                                   "reached; running `uv pip compile .* "
                                                   "--python-version 3.11` from uv's cache\n"));
  for (const auto& run : uv_.runs())
    EXPECT_NE(run.args[0], "venv") << "the environment made online serves";

  write_baker("'requests'");
  const ZelRun uncached = run_zel({"build", folder().string()});
  EXPECT_EQ(uncached.code, 1);
  EXPECT_THAT(uncached.err,
              HasSubstr("\nerror: Preparing package environment for script 'bake': Python "
                        "dependency resolution failed: The Python package index cannot be "
                        "reached, and uv's cache has nothing for requests; connect once to fetch "
                        "it\n"));
  EXPECT_THAT(uncached.out, ::testing::Not(HasSubstr("1.26.4")));
}

// A registry that answered is never said to have failed to connect: a search answered with 404
// is a wrong address, not "no matches", and an info answered with 500 says so.
TEST_F(ZelInstall, SearchAndInfoSayWhatARegistryAnswered) {
  const ZelRun search = run_zel({"search", "core"});
  EXPECT_EQ(search.code, 1) << search.out;
  EXPECT_EQ(search.out, "");
  EXPECT_EQ(search.err, "error: Registry search failed: registry studio answered HTTP status 404 "
                        "Not Found for " +
                            registry_.base_url() +
                            "/packages?q=core (the registries are set in ~/.zel/config.toml: "
                            "see 'zel help')\n");

  registry_.answer("/packages/acme/broken", 500, "oops", "text/plain");
  const ZelRun info = run_zel({"info", "acme/broken"});
  EXPECT_EQ(info.code, 1);
  EXPECT_THAT(info.err,
              ::testing::StartsWith("error: Failed to query registry: registry studio "
                                    "answered HTTP status 500 Internal Server Error for " +
                                    registry_.base_url() + "/packages/acme/broken"));
  EXPECT_THAT(info.err, ::testing::Not(HasSubstr("could not be reached")));
}

// A registry that cannot be asked fails the install, as it may hold the package: out of reach,
// behind a gateway that says it is down, or a git index never cloned. The error names it, its
// reason before the HTTP library's words, and says how to install without it; the folder's own
// .zel/config.toml it points to does.
TEST_F(ZelInstall, AnInstallNamesTheRegistryItCouldNotAskAndHowToLeaveItOut) {
  publish("acme/tools", "1.0.0", "tools_lib");
  write_rig("'acme/tools' = '1.0.0'\n");
  fakes::FakeRegistry gateway;
  gateway.answer("/packages/acme/tools/1.0.0", 503, "down", "text/plain");
  struct Case {
    std::string url;
    std::string type;
    std::string reason;
  };
  for (const auto& [url, type, reason] : std::vector<Case>{
           {"http://127.0.0.1:9/v1/registry", "api", "Failed to connect to registry: request to "},
           {gateway.base_url(), "api",
            "Registry answered HTTP status 503 Service Unavailable for " + gateway.base_url()},
           {"http://127.0.0.1:9/index.git", "git", "Git operation failed: Git clone failed: "},
           // git's words end with a full stop of their own.
           {"file://" + (folder() / "missing.git").string(), "git",
            "Git operation failed: Git clone failed: fatal: '" +
                (folder() / "missing.git").string() +
                "' does not appear to be a git repository"}}) {
    fakes::write_text(zel_home() / "config.toml",
                      "[[registries]]\nname = 'brackenfold'\nurl = '" + url + "'\ntype = '" + type +
                          "'\n[[registries]]\nname = 'studio'\nurl = '" + registry_.base_url() +
                          "'\ntype = 'api'\n");
    const ZelRun failed = run_zel({"install"}, folder());
    EXPECT_EQ(failed.code, 1) << url;
    EXPECT_THAT(failed.err, ::testing::StartsWith("error: Failed to resolve acme/tools 1.0.0 from "
                                                  "registry: registry 'brackenfold' could not be "
                                                  "asked: " +
                                                  reason))
        << failed.err;
    EXPECT_THAT(failed.err, HasSubstr("to install without it, give this folder a .zel/config.toml "
                                      "whose [[registries]] list only those to ask"));
    EXPECT_THAT(failed.err, HasSubstr(". A registry that cannot be asked fails the install"));
    EXPECT_THAT(failed.err, ::testing::Not(HasSubstr(".. "))) << failed.err;
    EXPECT_EQ(std::count(failed.err.begin(), failed.err.end(), '\n'), 1) << failed.err;
    EXPECT_FALSE(fs::exists(lock_path())) << url;
  }
  // Behind a proxy that opens the tunnel to a registry that then fails the handshake: the
  // proxy's "200 Connection established" is not the registry's answer, which never came.
  fakes::write_text(zel_home() / "config.toml",
                    "[[registries]]\nname = 'brackenfold'\nurl = 'https://registry.invalid/v1'\n"
                    "type = 'api'\n[[registries]]\nname = 'studio'\nurl = '" +
                        registry_.base_url() + "'\ntype = 'api'\n");
  for (const auto tunnel :
       {fakes::ConnectProxy::Tunnel::Closes, fakes::ConnectProxy::Tunnel::Garbage}) {
    fakes::ConnectProxy proxy(tunnel);
    const ZelRun failed =
        run_zel({"install"}, folder(), kZelDeadline,
                {{"https_proxy", proxy.origin()}, {"no_proxy", ""}, {"NO_PROXY", ""}});
    EXPECT_EQ(failed.code, 1);
    EXPECT_THAT(failed.err, ::testing::StartsWith(
                                "error: Failed to resolve acme/tools 1.0.0 from registry: registry "
                                "'brackenfold' could not be asked: Failed to connect to registry: "
                                "request to https://registry.invalid/v1/"))
        << failed.err;
    EXPECT_THAT(failed.err, HasSubstr("to install without it, give this folder a .zel/config.toml "
                                      "whose [[registries]] list only those to ask"));
    EXPECT_FALSE(proxy.requests().empty());
    EXPECT_FALSE(fs::exists(lock_path()));
  }

  fakes::write_text(folder() / ".zel" / "config.toml", "[[registries]]\nname = 'studio'\nurl = '" +
                                                           registry_.base_url() +
                                                           "'\ntype = 'api'\n");
  const ZelRun installed = run_zel({"install"}, folder());
  EXPECT_EQ(installed.code, 0) << installed.err;
  EXPECT_TRUE(fs::exists(lock_path()));
  EXPECT_THAT(run_zel({"help"}).out,
              HasSubstr("list only the registries to ask in\nthat folder's .zel/config.toml"));
}

TEST_F(ZelInstall, ProgressIsDrawnOnATerminalAndPlainInAPipe) {
  publish("acme/tools", "1.0.0", "tools_lib");
  write_rig("'acme/tools' = '1.0.0'\n");
  const ZelRun piped = run_zel({"install", folder().string()});
  ASSERT_EQ(piped.code, 0) << piped.err;
  EXPECT_EQ(piped.out.find('\x1b'), std::string::npos) << piped.out;
  EXPECT_EQ(piped.out.find('\r'), std::string::npos) << piped.out;

  fs::remove_all(store());
  // `script` runs the program on a pseudo-terminal of its own and copies what it drew.
  const std::string drawn = fakes::program_output(
      {.program = "script",
       .args = {"-qec", std::string(BF_ZEL) + " install '" + folder().string() + "'", "/dev/null"},
       .extra_env = {{"TERM", "xterm"}}});
  EXPECT_THAT(drawn, HasSubstr("\r\x1b[K["));
  EXPECT_THAT(drawn, HasSubstr("1/1 packages"));
  EXPECT_THAT(drawn, HasSubstr("installed acme/tools"));
  EXPECT_TRUE(fs::exists(store() / "tools@1.0.0"));
}

} // namespace
} // namespace zel_test
