#include "zel/core/store/storage.hpp"

#include "fakes/files.hpp"
#include "store_fixture.hpp"

#include <unistd.h>

namespace zel::core {
namespace {

namespace fs = std::filesystem;
using base::log::Level;

std::vector<std::string> listed(const std::vector<InstalledPackage>& packages,
                                const fs::path& packages_dir) {
  std::vector<std::string> out;
  for (const auto& package : packages)
    out.push_back(package.manifest.package.path.text() + "@" + package.version + " " +
                  fs::relative(package.path, packages_dir).string() +
                  (package.is_dev ? " dev" : ""));
  std::sort(out.begin(), out.end());
  return out;
}

TEST_F(StoreTest, ListsInstallFoldersAtAnyDepthAndNothingElse) {
  fakes::write_package(packages() / "tools@1.0.0", "acme/tools", "1.0.0");
  fakes::write_package(packages() / "sub" / "x@2.0", "acme/x", "2.0");
  fakes::write_package(root_ / "work", "acme/dev", "3.0");
  fs::create_directories(packages() / "_dev");
  fs::create_directory_symlink(root_ / "work", packages() / "_dev" / "dev@3.0");
  fakes::write_package(packages() / "deep" / "_dev" / "hidden@1", "acme/hidden", "1");
  fakes::write_text(packages() / "bad@1" / "zel.toml", "[package]\npath = 'Not A Path'\n");
  fs::create_directories(packages() / "empty@1");
  fakes::write_text(packages() / "file@1", "not a folder");
  fakes::write_package(packages() / ".zel-stage-1-0", "acme/half", "1");
  fakes::write_package(packages() / ".zel-stage-1-1" / "half@1", "acme/half", "1");

  auto packages_found = list_installed_packages(store_);
  ASSERT_TRUE(packages_found) << packages_found.error().message();
  EXPECT_EQ(listed(*packages_found, packages()),
            (std::vector<std::string>{"acme/tools@1.0.0 tools@1.0.0", "acme/x@2.0 sub/x@2.0"}));

  // Only the manifest that does not parse is worth a warning.
  auto warnings = logged(Level::Warn, "zel_core::storage");
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_TRUE(warnings[0].starts_with("Skipping unparseable package manifest at " +
                                      (packages() / "bad@1" / "zel.toml").string() + ": "));
  EXPECT_EQ(logged(Level::Debug, "zel_core::storage"),
            std::vector<std::string>{"Found 2 installed packages"});
}

TEST_F(StoreTest, AMissingPackagesFolderIsAnEmptyStoreAndAnUnreadableOneAnError) {
  fs::remove_all(packages());
  auto empty = list_installed_packages(store_);
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());

  // Root may read any folder; the refusal only shows for an ordinary user.
  if (::geteuid() == 0)
    return;
  fs::create_directories(packages() / "locked");
  fs::permissions(packages() / "locked", fs::perms::none);
  auto failed = list_installed_packages(store_);
  fs::permissions(packages() / "locked", fs::perms::owner_all);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message(),
            "failed to read directory " + (packages() / "locked").string());
}

TEST_F(StoreTest, RemovesAVersionWithItsSidecarAndThenReportsItNotFound) {
  fakes::write_package(packages() / "tools@1.0.0", "acme/tools", "1.0.0", {{"a/b.txt", "x"}});
  fakes::write_text(packages() / "tools@1.0.0.exec-modes", "modes");
  fakes::write_package(packages() / "tools@2.0.0", "acme/tools", "2.0.0");
  EXPECT_TRUE(is_package_installed(store_, "tools", "1.0.0"));

  ASSERT_TRUE(remove_installed_package(store_, "tools", "1.0.0"));
  EXPECT_EQ(fakes::names_in(packages()), std::vector<std::string>{"tools@2.0.0"});
  EXPECT_FALSE(is_package_installed(store_, "tools", "1.0.0"));
  EXPECT_EQ(logged(Level::Info, "zel_core::storage"),
            std::vector<std::string>{"Removing package: tools@1.0.0"});

  for (auto [name, version] : std::vector<std::pair<std::string, std::string>>{
           {"tools", "1.0.0"}, {"acme/tools", "2.0.0"}, {"..", "x"}, {"tools", "../../x"}}) {
    auto again = remove_installed_package(store_, name, version);
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().message(), "Package not found: " + name + "@" + version);
  }
  EXPECT_EQ(fakes::names_in(packages()), std::vector<std::string>{"tools@2.0.0"});
}

TEST_F(StoreTest, RemovingADevLinkLeavesTheWorkingFolder) {
  fakes::write_package(root_ / "work", "acme/dev", "3.0", {{"src/a.py", "print()"}});
  fs::create_directory_symlink(root_ / "work", packages() / "dev@3.0");
  ASSERT_TRUE(remove_installed_package(store_, "dev", "3.0"));
  EXPECT_FALSE(fs::exists(fs::symlink_status(packages() / "dev@3.0")));
  EXPECT_TRUE(fs::exists(root_ / "work" / "src" / "a.py"));
}

TEST_F(StoreTest, InstalledMeansAFolderWithAManifest) {
  fs::create_directories(packages() / "bare@1");
  fakes::write_package(packages() / "tools@1", "acme/tools", "1");
  EXPECT_FALSE(is_package_installed(store_, "bare", "1"));
  EXPECT_TRUE(is_package_installed(store_, "tools", "1"));
  EXPECT_FALSE(is_package_installed(store_, "tools", "2"));
  EXPECT_FALSE(is_package_installed(store_, "../packages/tools", "1"));
}

TEST_F(StoreTest, ThePathBuilderRefusesNamesThatAreNotOneFolderName) {
  EXPECT_EQ(storage_package_dir(store_, "tools", "1.0").value(), packages() / "tools@1.0");
  const std::pair<std::string_view, std::string_view> refused[] = {
      {"../x", "1"}, {"a/b", "1"}, {"..", "1"}, {"", "1"}, {"tools", "../1"}, {"tools", ""},
  };
  for (const auto& [name, version] : refused) {
    const auto built = storage_package_dir(store_, name, version);
    ASSERT_FALSE(built) << name << "@" << version;
    EXPECT_TRUE(built.error().is<StorageError::UnsafeName>());
  }
  EXPECT_EQ(storage_package_dir(store_, "a/b", "1").error().message(),
            "The package name 'a/b' cannot name a folder of the package store: it must be one "
            "path segment, not empty, without '/', '\\', NUL or '..'");
}

TEST_F(StoreTest, OpeningCreatesTheFoldersAndNamesTheHomeWhenItCannot) {
  fs::remove_all(root_ / ".zel");
  auto opened = init_package_storage(store_.folders);
  ASSERT_TRUE(opened);
  for (const auto& folder : {store_.folders.home_dir, store_.folders.cache_dir,
                             store_.folders.packages_dir, store_.folders.registry_cache_dir})
    EXPECT_TRUE(fs::is_directory(folder)) << folder;

  fakes::write_text(root_ / "blocker", "file");
  config::StorageConfig blocked = store_.folders;
  blocked.home_dir = root_ / "home";
  blocked.cache_dir = root_ / "blocker" / "cache";
  auto failed = init_package_storage(blocked);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message(),
            "failed to create storage directories under " + (root_ / "home").string());
}

TEST_F(StoreTest, SweepCountsPackagesAndRepairsNothing) {
  EXPECT_EQ(sweep_executable_modes(store_), (std::pair<std::size_t, std::size_t>{0, 0}));
  for (const char* slug : {"a", "b", "c"})
    fakes::write_package(packages() / (std::string(slug) + "@1"), std::string("x/") + slug, "1");
  EXPECT_EQ(sweep_executable_modes(store_), (std::pair<std::size_t, std::size_t>{3, 0}));
}

TEST_F(StoreTest, NamesMatchByPathOrSlugAndLabelsUseThePath) {
  fakes::write_package(packages() / "tools@1", "acme/tools", "1");
  auto packages_found = list_installed_packages(store_);
  ASSERT_TRUE(packages_found);
  const InstalledPackage& tools = packages_found->front();
  EXPECT_TRUE(package_name_matches(tools, "acme/tools"));
  EXPECT_TRUE(package_name_matches(tools, "tools"));
  EXPECT_FALSE(package_name_matches(tools, "acme"));
  EXPECT_FALSE(package_name_matches(tools, "other/tools"));
  EXPECT_EQ(installed_package_label(tools), "acme/tools@1");
}

} // namespace
} // namespace zel::core
