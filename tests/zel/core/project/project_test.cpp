#include "zel/core/project/project.hpp"

#include "fakes/capturing_log.hpp"
#include "fakes/package_folders.hpp"
#include "fakes/test_folder.hpp"
#include "platform/host.hpp"
#include "zel/core/project/package_env.hpp"

#include <cstdlib>
#include <gtest/gtest.h>

namespace zel::core {
namespace {

namespace fs = std::filesystem;

class Project : public testing::Test {
protected:
  fakes::TestFolder folder_{"project_"};
  fs::path root_ = folder_.path();
  fakes::CapturingLog log_;
  std::shared_ptr<config::Config> config_ = std::make_shared<config::Config>();
  std::shared_ptr<StorageManager> store_ = std::make_shared<StorageManager>();

  void SetUp() override {
    config_->storage = {root_ / "zel", root_ / "zel" / "cache", root_ / "zel" / "packages",
                        root_ / "zel" / "registry"};
    store_->folders = config_->storage;
  }

  PackageProject open() {
    auto project = open_project(root_ / "project", store_, config_);
    EXPECT_TRUE(project) << project.error().message();
    return std::move(*project);
  }
  void install(const std::string& path, const std::string& version, const std::string& folder) {
    fakes::write_package(store_->packages_dir() / folder, path, version);
  }
  package::PackageManifest manifest(const std::string& extra) {
    fakes::write_text(root_ / "project" / "zel.toml", fakes::manifest_text("acme/p", "1", extra));
    auto loaded = load_project_manifest(open());
    EXPECT_TRUE(loaded && *loaded);
    return std::move(**loaded);
  }
};

TEST_F(Project, OpeningMakesTheFoldersAndReadsNothing) {
  PackageProject project = open();
  EXPECT_TRUE(fs::is_directory(root_ / "project" / ".zel" / "packages"));
  EXPECT_EQ(project.fetcher.cache_dir, root_ / "zel" / "cache");
  EXPECT_EQ(project.fetcher.fetch_dir, root_ / "zel" / "fetch");
  EXPECT_EQ(project.paths.lock_file, root_ / "project" / "zel.lock");
  auto none = load_project_manifest(project);
  ASSERT_TRUE(none);
  EXPECT_FALSE(*none);

  fakes::write_text(root_ / "project" / "zel.toml", "[package");
  auto broken = load_project_manifest(project);
  ASSERT_FALSE(broken);
  EXPECT_TRUE(broken.error().message().starts_with("failed to parse manifest at " +
                                                   (root_ / "project" / "zel.toml").string()));

  fakes::write_text(root_ / "blocked" / ".zel", "a file");
  auto failed = open_project(root_ / "blocked", store_, config_);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message(), "failed to create project packages directory " +
                                          (root_ / "blocked" / ".zel" / "packages").string());
}

TEST_F(Project, ListsThePackagesItsPackageFilesName) {
  PackageProject project = open();
  install("acme/tools", "1.0.0", "tools@1.0.0");
  install("acme/tools", "2.0.0", "tools@2.0.0");
  for (const char* name : {"acme.tools.json", "acme.gone.json", "acme.json", "readme.txt",
                           "~zel-project-overrides.json", "Bad.Name.json"})
    fakes::write_text(project.paths.packages_dir / name, "{}");
  auto listed = list_project_packages(project);
  ASSERT_TRUE(listed) << listed.error().message();
  std::map<std::string, std::string> found;
  for (const auto& [path, installed] : *listed)
    found[path.text()] = installed ? installed->version : "-";
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found["acme/gone"], "-");
  // Whichever version the store lists first.
  EXPECT_TRUE(found["acme/tools"] == "1.0.0" || found["acme/tools"] == "2.0.0");
}

TEST_F(Project, TheLockFilePinsInstalledVersions) {
  PackageProject project = open();
  EXPECT_TRUE(locked_installed_packages(project, manifest(""))->empty());

  const package::PackageManifest with_deps = manifest("[dependencies]\n'acme/tools' = '1.0.0'\n");
  auto missing = locked_installed_packages(project, with_deps);
  ASSERT_FALSE(missing);
  const std::string lock = project.paths.lock_file.string();
  EXPECT_EQ(missing.error().message(),
            "Could not read " + lock + " (failed to read TOML lock file " + lock +
                "). Run 'zel install' to resolve and lock this project's dependencies before "
                "running a package-env script.");

  install("acme/tools", "1.0.0", "tools@1.0.0");
  install("acme/lib", "1.0", "lib@1.0");
  const std::string header = "[package]\nname = 'acme/p'\nversion = '1'\n";
  const std::string url = "source = { type = 'url', url = 'https://x', version = '1' }\n";
  fakes::write_text(project.paths.lock_file,
                    header + "[dependencies.'tools']\nversion = '1.0.0'\n" + url +
                        "[dependencies.'acme/lib']\nversion = '1.0'\n" + url);
  auto locked = locked_installed_packages(project, with_deps);
  ASSERT_TRUE(locked) << locked.error().message();
  ASSERT_EQ(locked->size(), 2u);
  EXPECT_EQ((*locked)[0].manifest.package.path.text(), "acme/lib"); // "acme/lib" < "tools"
  EXPECT_EQ((*locked)[1].version, "1.0.0");

  fakes::write_text(project.paths.lock_file,
                    header + "[dependencies.'acme/lib']\nversion = '1.0.0'\n" + url);
  auto stale = locked_installed_packages(project, with_deps);
  ASSERT_FALSE(stale);
  EXPECT_EQ(stale.error().message(), "Dependency acme/lib@1.0.0 is locked but not installed. Run "
                                     "'zel install' to populate the package environment.");
}

TEST_F(Project, APackageEnvironmentPutsItsFolderFirstOnPath) {
  const char sep = platform::host().path_list_separator;
  PackageEnv env{{{"VIRTUAL_ENV", "/v"}}, fs::path("/v/bin")};
  std::map<std::string, std::string> child{{"PATH", "/usr/bin"}, {"VIRTUAL_ENV", "old"}};
  apply_package_env(env, child);
  EXPECT_EQ(child["PATH"], std::string("/v/bin") + sep + "/usr/bin");
  EXPECT_EQ(child["VIRTUAL_ENV"], "/v");

  const std::string saved = std::getenv("PATH") ? std::getenv("PATH") : "";
  std::map<std::string, std::string> inherited;
  ::setenv("PATH", "/proc/bin", 1);
  apply_package_env(env, inherited);
  EXPECT_EQ(inherited["PATH"], std::string("/v/bin") + sep + "/proc/bin");
  ::unsetenv("PATH");
  std::map<std::string, std::string> bare;
  apply_package_env(env, bare);
  EXPECT_EQ(bare["PATH"], "/v/bin");
  ::setenv("PATH", saved.c_str(), 1);

  std::map<std::string, std::string> untouched{{"PATH", "/usr/bin"}};
  apply_package_env(PackageEnv{{{"A", "1"}}, std::nullopt}, untouched);
  EXPECT_EQ(untouched["PATH"], "/usr/bin");
}

} // namespace
} // namespace zel::core
