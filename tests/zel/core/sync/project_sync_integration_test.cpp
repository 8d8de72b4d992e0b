// The project dependency sync end to end: a loopback registry and download host, real zip and
// tar.gz archives, real folders and links, and the fake uv building real environments.
#include "zel/core/sync/project_sync.hpp"

#include "base/archive/archive_builders.hpp"
#include "fakes/capturing_log.hpp"
#include "fakes/fake_registry.hpp"
#include "fakes/fake_uv.hpp"
#include "fakes/files.hpp"
#include "fakes/package_folders.hpp"
#include "fakes/scoped_env.hpp"
#include "fakes/sha256_hex.hpp"
#include "fakes/temp_home.hpp"
#include "fakes/test_time.hpp"
#include "zel/core/pack/packer.hpp"
#include "zel/core/python/uv_fixture.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <utility>

#include <sys/stat.h>

namespace zel::core {
namespace {

namespace fs = std::filesystem;

// Anything a sync could leave half done: staging folders, partial downloads, temporary files,
// and store entries without their manifest.
std::vector<std::string> half_done_entries(const fs::path& root) {
  std::vector<std::string> out;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    const std::string name = it->path().filename().string();
    if (name.starts_with(".zel-stage-") || name.starts_with(".stage-") || name.ends_with(".part") ||
        name.ends_with(".tmp") ||
        (it->path().parent_path().filename() == "packages" && name.find('@') != std::string::npos &&
         !fs::exists(it->path() / "zel.toml")))
      out.push_back(fs::relative(it->path(), root).string());
    if (it->is_symlink())
      it.disable_recursion_pending();
  }
  return out;
}

// The uv fixture's home, fake uv and log, with a loopback registry and the project's store.
class ProjectSync : public python_test::UvFixture {
protected:
  void SetUp() override {
    config_->storage = {zel_home(), zel_home() / "cache", zel_home() / "packages",
                        zel_home() / "registry"};
    // Never reachable: a project that names its own registries must not ask this one.
    config_->registries = {{"configured", "http://127.0.0.1:9/none", config::RegistryType::Api}};
    store_->folders = config_->storage;
  }

  fs::path project_root() const { return home_.path() / "project"; }
  fs::path packages_dir() const { return project_root() / ".zel" / "packages"; }

  // A package folder packed by our own packer, the layout a registry serves.
  std::string packed_archive(const std::string& path, const std::string& version,
                             const std::string& extra_manifest) {
    const fs::path folder = home_.path() / "src" / path;
    fakes::write_package(folder, path, version, {{"python/mod.py", "x = 1\n"}}, extra_manifest);
    const std::string slug = path.substr(path.find('/') + 1);
    auto packed = pack_package(folder, path, version, home_.path() / "dist", std::nullopt,
                               std::nullopt, {}, {{{slug + ".json", "{}"}}, slug});
    EXPECT_TRUE(packed) << packed.error().message();
    return fakes::read_file(packed->archive_path);
  }
  std::string tar_gz_archive(const std::string& slug, const std::string& path,
                             const std::string& version, const std::string& extra_manifest) {
    auto bytes = archive_test::build_tar_gz(
        {{.name = slug + "/zel.toml",
          .content = fakes::manifest_text(path, version, extra_manifest)},
         {.name = slug + "/python/" + slug + ".py", .content = "y = 2\n"},
         {.name = slug + ".json", .content = "{}"}});
    return std::string(bytes.begin(), bytes.end());
  }
  std::string serve(const std::string& path, const std::string& body) {
    registry_.answer(path, 200, body, "application/octet-stream");
    return registry_.base_url() + path;
  }
  void publish(const std::string& name, const std::string& version, const std::string& archive,
               std::optional<std::string> checksum = std::nullopt) {
    const std::string url = serve("/dl/" + name + "-" + version + ".zip", archive);
    registry_.builds(name, version,
                     {R"({"name":")" + name + R"(","vers":")" + version + R"(","dl":")" + url +
                      R"(","cksum":"sha256:)" + checksum.value_or(fakes::sha256_hex(archive)) +
                      "\"}"});
  }
  void write_project(const std::string& dependencies, const std::string& extra = "") {
    fakes::write_text(project_root() / "zel.toml",
                      fakes::manifest_text("studio/shot", "0.1.0",
                                           "[compat]\nhoudini = '>=20.5'\n\n[[registries]]\n"
                                           "name = 'studio'\nurl = '" +
                                               registry_.base_url() +
                                               "'\ntype = 'api'\n\n[dependencies]\n" +
                                               dependencies + extra));
  }
  std::expected<SyncOutcomes, SyncError> sync(const SyncOptions& options = {}) {
    auto project = open_project(project_root(), store_, config_);
    if (!project)
      return std::unexpected(SyncError(std::move(project.error())));
    return sync_project_dependencies(*project, options);
  }

  fakes::FakeRegistry registry_{"/v1/registry"};
  std::shared_ptr<config::Config> config_ = std::make_shared<config::Config>();
  std::shared_ptr<StorageManager> store_ = std::make_shared<StorageManager>();
};

TEST_F(ProjectSync, RegistryUrlPathAndDevDependenciesInstallWithOnePythonEnvironment) {
  publish("acme/tools", "1.0.0",
          packed_archive("acme/tools", "1.0.0",
                         "[compat]\nhoudini = '>=20.5,<22'\n\n[python_dependencies]\n"
                         "numpy = '>=1.24'\n"));
  const std::string extra_url =
      serve("/dl/extra.tar.gz", tar_gz_archive("extra", "acme/extra", "2.0.0",
                                               "[python_dependencies]\nrequests = '*'\n"));
  fakes::write_package(project_root() / "libs" / "local", "acme/local", "0.3.0", {{"a.py", ""}});
  fakes::write_package(home_.path() / "dev" / "devkit", "acme/devkit", "0.4.0", {{"b.py", ""}});
  write_project("'acme/tools' = '1.0.0'\n"
                "'acme/extra' = { url = '" +
                    extra_url +
                    "', version = '2.0.0' }\n"
                    "'acme/local' = { path = 'libs/local' }\n"
                    "'acme/devkit' = { path = '" +
                    (home_.path() / "dev" / "devkit").string() + "', link = true }\n",
                "\n[runtime]\nSTUDIO = { method = 'set', value = 'on' }\n");
  const std::string lock = "[package]\nname = 'studio/shot'\nversion = '0.1.0'\n";
  fakes::write_text(project_root() / "zel.lock", lock);
  fakes::write_text(packages_dir() / "old.gone.json", "{}");

  std::mutex mutex;
  std::map<std::string, std::set<DependencyProgress::Stage>> seen;
  SyncOptions options{[&](const DependencyProgress& event) {
    std::lock_guard lock(mutex);
    seen[event.name].insert(event.stage);
  }};
  auto synced = sync(options);
  ASSERT_TRUE(synced) << synced.error().message();

  std::set<std::string> names;
  for (const auto& [name, outcome] : *synced)
    names.insert(name);
  EXPECT_EQ(names,
            (std::set<std::string>{"acme/devkit", "acme/extra", "acme/local", "acme/tools"}));
  using Stage = DependencyProgress::Stage;
  EXPECT_EQ(seen["acme/tools"], (std::set{Stage::Started, Stage::Downloading, Stage::Installed}));
  EXPECT_EQ(seen["acme/extra"], (std::set{Stage::Started, Stage::Downloading, Stage::Installed}));
  EXPECT_EQ(seen["acme/local"], (std::set{Stage::Started, Stage::Installed}));

  EXPECT_EQ(fakes::read_file(zel_home() / "packages" / "tools@1.0.0" / "python" / "mod.py"),
            "x = 1\n");
  EXPECT_TRUE(fs::exists(zel_home() / "packages" / "extra@2.0.0" / "python" / "extra.py"));
  EXPECT_EQ(fakes::names_in(packages_dir()),
            (std::vector<std::string>{"acme.devkit.json", "acme.extra.json", "acme.local.json",
                                      "acme.tools.json", "~zel-project-overrides.json"}));
  EXPECT_EQ(fakes::read_file(project_root() / "zel.lock"), lock);

  // One environment for both packages' requirements, named in every package file.
  const fs::path venvs = zel_home() / "venvs";
  ASSERT_EQ(fakes::names_in(venvs).size(), 2u); // its lock file (".<hash>.lock") and itself
  const std::string tools_file = fakes::read_file(packages_dir() / "acme.tools.json");
  EXPECT_NE(tools_file.find((venvs).string()), std::string::npos) << tools_file;
  EXPECT_NE(tools_file.find("site-packages"), std::string::npos);
  const std::string metadata =
      fakes::read_file(venvs / fakes::names_in(venvs).back() / "metadata.json");
  EXPECT_NE(metadata.find("acme/tools@1.0.0"), std::string::npos) << metadata;
  EXPECT_NE(metadata.find("acme/extra@2.0.0"), std::string::npos);
  EXPECT_NE(metadata.find("numpy"), std::string::npos);
  EXPECT_TRUE(half_done_entries(home_.path()).empty());

  // Nothing to do the second time: no download, no new environment, the same files, not even
  // rewritten.
  const std::string overrides = fakes::read_file(packages_dir() / "~zel-project-overrides.json");
  const auto file_identity = [&](const char* name) {
    struct stat info {};
    EXPECT_EQ(::stat((packages_dir() / name).c_str(), &info), 0) << name;
    return std::pair(info.st_ino, info.st_mtim.tv_nsec);
  };
  const auto tools_identity = file_identity("acme.tools.json");
  const auto overrides_identity = file_identity("~zel-project-overrides.json");
  registry_.clear_requests();
  uv_.clear_runs();
  auto again = sync();
  ASSERT_TRUE(again) << again.error().message();
  for (const auto& request : registry_.requests())
    EXPECT_TRUE(request.path.find("/dl/") == std::string::npos) << request.path;
  for (const auto& run : uv_.runs())
    EXPECT_NE(run.args.front(), "venv");
  EXPECT_EQ(fakes::read_file(packages_dir() / "acme.tools.json"), tools_file);
  EXPECT_EQ(fakes::read_file(packages_dir() / "~zel-project-overrides.json"), overrides);
  EXPECT_EQ(file_identity("acme.tools.json"), tools_identity);
  EXPECT_EQ(file_identity("~zel-project-overrides.json"), overrides_identity);
}

TEST_F(ProjectSync, WithoutAManifestOrDependenciesNothingIsInstalled) {
  fakes::write_text(packages_dir() / "stale.one.json", "{}");
  auto none = sync();
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
  EXPECT_EQ(fakes::names_in(packages_dir()), std::vector<std::string>{"stale.one.json"});

  write_project("");
  auto empty = sync();
  ASSERT_TRUE(empty) << empty.error().message();
  EXPECT_TRUE(empty->empty());
  EXPECT_TRUE(fakes::names_in(packages_dir()).empty());
  EXPECT_TRUE(registry_.requests().empty());
  EXPECT_FALSE(fs::exists(zel_home() / "tools"));
}

struct FailureCase {
  std::string stage;
  std::function<void(ProjectSync&)> arrange;
  std::string message;
};

TEST_F(ProjectSync, EachStageFailsWithItsTextAndLeavesNothingHalfInstalled) {
  const std::string good = packed_archive("acme/tools", "1.0.0", "");
  const std::string no_manifest = [] {
    auto bytes = archive_test::build_tar_gz(
        {{.name = "tools/readme.txt", .content = "r"}, {.name = "tools.json", .content = "{}"}});
    return std::string(bytes.begin(), bytes.end());
  }();
  const std::string python_package =
      packed_archive("acme/tools", "1.0.0", "[python_dependencies]\nnumpy = '>=1.24'\n");
  const std::string required_env = packed_archive(
      "acme/tools", "1.0.0", "[runtime]\nNEEDED = { method = 'set', required = true }\n");
  const fs::path fetched = zel_home() / "fetch" / "acme-tools-1.0.0";

  const std::vector<std::pair<std::string, std::function<std::string()>>> cases = {
      {"registry",
       [&] {
         registry_.answer("/packages/acme/tools/1.0.0", 404, "{}");
         return std::string("Failed to resolve acme/tools 1.0.0 from registry");
       }},
      {"fetch",
       [&] {
         publish("acme/tools", "1.0.0", good);
         registry_.answer("/dl/acme/tools-1.0.0.zip", 503, "busy");
         return "Failed to download archive: HTTP 503 - Failed to download from " +
                registry_.base_url() + "/dl/acme/tools-1.0.0.zip";
       }},
      {"checksum",
       [&] {
         publish("acme/tools", "1.0.0", good, std::string(64, 'a'));
         return "Checksum mismatch: expected " + std::string(64, 'a') + ", got " +
                fakes::sha256_hex(good);
       }},
      {"extraction",
       [&] {
         publish("acme/tools", "1.0.0", "not an archive");
         return std::string("Failed to extract archive: Unrecognized archive format (magic "
                            "bytes: [6E, 6F, 74, 20]); expected ZIP (PK..) or gzip/tar.gz (1F 8B)");
       }},
      {"store",
       [&] {
         publish("acme/tools", "1.0.0", no_manifest);
         return "manifest not found: " + (fetched / "zel.toml").string();
       }},
      {"python environment",
       [&] {
         publish("acme/tools", "1.0.0", python_package);
         ::setenv("FAKE_UV_FAIL", "pip compile", 1);
         return std::string("Python dependency resolution failed");
       }},
      {"package file",
       [&] {
         publish("acme/tools", "1.0.0", required_env);
         return std::string("Required env var 'NEEDED' for package 'tools' has no value. "
                            "Set it in this project's [runtime] section in zel.toml.");
       }},
  };
  for (const auto& [stage, arrange] : cases) {
    SCOPED_TRACE(stage);
    fs::remove_all(zel_home());
    fs::remove_all(project_root());
    ::unsetenv("FAKE_UV_FAIL");
    registry_.answer("/packages/acme/tools/1.0.0", 404, "{}");
    fakes::write_package(project_root() / "libs" / "local", "acme/local", "0.3.0");
    write_project("'acme/local' = { path = 'libs/local' }\n'acme/tools' = '1.0.0'\n");
    fakes::write_text(packages_dir() / "stale.one.json", "{}");
    const std::string expected = arrange();

    auto synced = sync();
    ASSERT_FALSE(synced);
    EXPECT_EQ(synced.error().message(), expected);
    ASSERT_TRUE(synced.error().project_error());
    EXPECT_TRUE(half_done_entries(home_.path()).empty())
        << testing::PrintToString(half_done_entries(home_.path()));
    if (stage == "package file") // written up to the failing package, no stale removal
      EXPECT_TRUE(fs::exists(packages_dir() / "stale.one.json"));
    else
      EXPECT_EQ(fakes::names_in(packages_dir()), std::vector<std::string>{"stale.one.json"});
    if (stage == "python environment") {
      const auto causes = synced.error().causes();
      ASSERT_FALSE(causes.empty());
      EXPECT_TRUE(causes.front().starts_with("Failed to run UV dependency resolution"))
          << causes.front();
      // Every package is installed; no Houdini file was written.
      EXPECT_TRUE(fs::exists(zel_home() / "packages" / "tools@1.0.0" / "zel.toml"));
    }
  }
  ::unsetenv("FAKE_UV_FAIL");
}

TEST_F(ProjectSync, TheFirstFailingTaskEndsTheRunAndTheOthersStop) {
  publish("acme/tools", "1.0.0", packed_archive("acme/tools", "1.0.0", ""));
  fakes::write_package(project_root() / "libs" / "local", "acme/local", "0.3.0");
  write_project("'acme/local' = { path = 'libs/local' }\n'acme/tools' = '1.0.0'\n"
                "'acme/missing' = { path = 'libs/none' }\n");
  auto synced = sync();
  ASSERT_FALSE(synced);
  EXPECT_EQ(synced.error().message(),
            "manifest not found: " + (project_root() / "libs" / "none" / "zel.toml").string());
  EXPECT_TRUE(half_done_entries(home_.path()).empty());
  EXPECT_TRUE(fakes::names_in(packages_dir()).empty());

  // Only url and path dependencies: a broken registry list is never looked at.
  config_->registries = {{"bad", "ftp://nowhere", config::RegistryType::Api}};
  fakes::write_text(
      project_root() / "zel.toml",
      fakes::manifest_text("studio/shot", "0.1.0",
                           "[dependencies]\n'acme/local' = { path = 'libs/local' }\n"));
  auto local_only = sync();
  ASSERT_TRUE(local_only) << local_only.error().message();
  EXPECT_EQ(local_only->size(), 1u);
}

TEST_F(ProjectSync, ACallerCanAbandonTheRun) {
  registry_.answer(
      "/packages/acme/tools/1.0.0",
      fakes::ScriptedAnswer{.status = 200, .body = "{}", .delay = std::chrono::milliseconds(300)});
  write_project("'acme/tools' = '1.0.0'\n");
  std::atomic<bool> cancel = true;
  auto synced = sync({{}, &cancel});
  ASSERT_FALSE(synced);
  EXPECT_TRUE(synced.error().is<SyncError::Cancelled>());
  EXPECT_FALSE(synced.error().project_error());
}

// Without the program's pool, installs share as many threads as may download at once: with one,
// every package still installs, and once the run is cancelled the packages still waiting never
// start.
TEST_F(ProjectSync, InstallsShareTheDownloadThreadsAndWaitingOnesNeverStartOnceCancelled) {
  config_->install.parallel_downloads = 1;
  for (const std::string name : {"acme/a", "acme/b", "acme/c"})
    publish(name, "1.0.0", packed_archive(name, "1.0.0", ""));
  write_project("'acme/a' = '1.0.0'\n'acme/b' = '1.0.0'\n'acme/c' = '1.0.0'\n");
  auto synced = sync();
  ASSERT_TRUE(synced) << synced.error().message();
  EXPECT_EQ(synced->size(), 3u);

  fs::remove_all(zel_home());
  fs::remove_all(project_root() / ".zel");
  // The first package's lookup is slow enough that the cancel is seen before it ends.
  for (const std::string name : {"acme/a", "acme/b", "acme/c"})
    registry_.answer("/packages/" + name + "/1.0.0",
                     fakes::ScriptedAnswer{
                         .status = 200, .body = "{}", .delay = std::chrono::milliseconds(500)});
  std::atomic<int> started = 0;
  std::atomic<bool> cancel = true;
  auto cancelled = sync({[&](const DependencyProgress& event) {
                           if (event.stage == DependencyProgress::Stage::Started)
                             ++started;
                         },
                         &cancel});
  ASSERT_FALSE(cancelled);
  EXPECT_TRUE(cancelled.error().is<SyncError::Cancelled>());
  // The one thread may have taken the first package before the cancel was seen.
  EXPECT_LE(started.load(), 1);
}

// Without the program's pool, a run's installs share as many threads as may download at once,
// and use them all: with two, five packages install on exactly two threads (a pool without
// that bound starts one for each).
TEST_F(ProjectSync, InstallsRunOnAsManyThreadsAsMayDownloadAtOnce) {
  config_->install.parallel_downloads = 2;
  // Already in the store and listed last, it is reported by the caller's own thread once every
  // install before it has been handed to the threads.
  publish("acme/z", "1.0.0", packed_archive("acme/z", "1.0.0", ""));
  write_project("'acme/z' = '1.0.0'\n");
  ASSERT_TRUE(sync());
  std::string dependencies;
  for (const std::string name : {"acme/a", "acme/b", "acme/c", "acme/d", "acme/e"}) {
    publish(name, "1.0.0", packed_archive(name, "1.0.0", ""));
    dependencies += "'" + name + "' = '1.0.0'\n";
  }
  write_project(dependencies + "'acme/z' = '1.0.0'\n");

  std::mutex mutex;
  std::condition_variable changed;
  bool handed_out = false;
  std::set<std::thread::id> threads;
  std::optional<std::thread::id> last_reported_on;
  bool held_too_long = false;
  auto synced = sync({[&](const DependencyProgress& event) {
    if (event.stage != DependencyProgress::Stage::Started)
      return;
    std::unique_lock lock(mutex);
    if (event.name == "acme/z") {
      last_reported_on = std::this_thread::get_id();
      handed_out = true;
      changed.notify_all();
      return;
    }
    threads.insert(std::this_thread::get_id());
    // Each install waits here until all are handed out, so that no thread is free again
    // before the last one has been given to a thread.
    held_too_long = !changed.wait_for(lock, fakes::scaled(std::chrono::seconds(60)), [&] {
      return handed_out;
    }) || held_too_long;
  }});
  ASSERT_TRUE(synced) << synced.error().message();
  EXPECT_EQ(synced->size(), 6u);
  EXPECT_EQ(last_reported_on, std::this_thread::get_id()) << "acme/z was already installed";
  EXPECT_FALSE(held_too_long);
  EXPECT_EQ(threads.size(), 2u);
}

} // namespace
} // namespace zel::core
