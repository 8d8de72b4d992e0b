#include "zel/core/store/install_package.hpp"

#include "fakes/files.hpp"
#include "store_fixture.hpp"

namespace zel::core {
namespace {

namespace fs = std::filesystem;
using base::log::Level;

constexpr std::string_view kStorage = "zel_core::storage";

TEST_F(StoreTest, ARegistryInstallCopiesTheTreeAndReplacesAnEarlierOne) {
  const fs::path source =
      fakes::write_package(root_ / "fetched", "acme/tools", "1.0.0", {{"otls/a.hda", "v1"}});
  auto first = install_package(store_, source, InstallMode::Registry);
  ASSERT_TRUE(first) << first.error().message();
  EXPECT_EQ(first->path, packages() / "tools@1.0.0");
  EXPECT_EQ(first->version, "1.0.0");
  EXPECT_FALSE(first->is_dev);
  EXPECT_EQ(fakes::read_file(first->path / "otls" / "a.hda"), "v1");

  fakes::write_text(packages() / "tools@1.0.0.exec-modes", "");
  fs::remove(source / "otls" / "a.hda");
  fakes::write_text(source / "otls" / "b.hda", "v2");
  auto second = install_package(store_, source, InstallMode::Registry);
  ASSERT_TRUE(second) << second.error().message();
  EXPECT_EQ(fakes::names_in(first->path / "otls"), std::vector<std::string>{"b.hda"});
  // Nothing but the new install is left: no staging folder, no replaced copy, no sidecar.
  EXPECT_EQ(fakes::names_in(packages()), std::vector<std::string>{"tools@1.0.0"});
  EXPECT_EQ(logged(Level::Warn, "zel_core::storage::dev_install"),
            std::vector<std::string>{"package tools@1.0.0 already exists, removing old version"});
  EXPECT_EQ(logged(Level::Info, kStorage),
            (std::vector<std::string>{"Installing tools@1.0.0 from " + source.string(),
                                      "Successfully installed tools@1.0.0",
                                      "Installing tools@1.0.0 from " + source.string(),
                                      "Successfully installed tools@1.0.0"}));

  // Versions are folder names as written.
  fakes::write_package(root_ / "short", "acme/tools", "1.0");
  ASSERT_TRUE(install_package(store_, root_ / "short", InstallMode::Registry));
  EXPECT_EQ(fakes::names_in(packages()), (std::vector<std::string>{"tools@1.0", "tools@1.0.0"}));
}

TEST_F(StoreTest, DevCopiesAreContentAddressedAndReused) {
  const fs::path work = fakes::write_package(root_ / "work", "acme/tools", "2", {{"a.py", "1"}});
  auto first = install_package(store_, work, InstallMode::DevCopy);
  ASSERT_TRUE(first) << first.error().message();
  EXPECT_TRUE(first->is_dev);
  EXPECT_EQ(first->path.parent_path(), packages() / "_dev" / "tools@2");
  EXPECT_EQ(first->path.filename().string().size(), 64u);

  auto again = install_package(store_, work, InstallMode::DevCopy);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->path, first->path);
  const std::string fingerprint = first->path.filename().string();
  EXPECT_EQ(logged(Level::Info, kStorage).back(),
            "dev copy tools@2 (" + fingerprint + ") already present; skipping recopy");

  fakes::write_text(work / "a.py", "22");
  auto changed = install_package(store_, work, InstallMode::DevCopy);
  ASSERT_TRUE(changed);
  EXPECT_NE(changed->path, first->path);
  EXPECT_EQ(fakes::names_in(packages() / "_dev" / "tools@2").size(), 2u);
  EXPECT_EQ(fakes::read_file(changed->path / "a.py"), "22");
}

TEST_F(StoreTest, DevLinksPointAtTheWorkingFolderAndSwapWithCopies) {
  const fs::path work = fakes::write_package(root_ / "work", "acme/tools", "3", {{"a.py", "x"}});
  const fs::path container = packages() / "_dev" / "tools@3";
  ASSERT_TRUE(install_package(store_, work, InstallMode::DevCopy));

  auto linked = install_package(store_, work, InstallMode::DevLink);
  ASSERT_TRUE(linked) << linked.error().message();
  EXPECT_EQ(linked->path, container);
  EXPECT_TRUE(linked->is_dev);
  EXPECT_TRUE(fs::is_symlink(container));
  EXPECT_EQ(fs::read_symlink(container), fs::canonical(work));
  EXPECT_EQ(fakes::names_in(packages() / "_dev"), std::vector<std::string>{"tools@3"});

  auto copied = install_package(store_, work, InstallMode::DevCopy);
  ASSERT_TRUE(copied);
  EXPECT_FALSE(fs::is_symlink(container));
  EXPECT_TRUE(fs::exists(work / "a.py"));
  EXPECT_EQ(logged(Level::Warn, "zel_core::storage::dev_install").back(),
            "replacing prior dev link at " + container.string() + " with a content-addressed copy");

  auto missing = install_package(store_, root_ / "nowhere", InstallMode::DevLink);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message(),
            "manifest not found: " + (root_ / "nowhere" / "zel.toml").string());
}

TEST_F(StoreTest, ADevLinkOfANativePackageBecomesACopy) {
  const fs::path work = fakes::write_package(root_ / "work", "acme/native", "1", {},
                                             "[compat]\nplatforms = ['linux-x86_64']\n");
  auto installed = install_package(store_, work, InstallMode::DevLink);
  ASSERT_TRUE(installed) << installed.error().message();
  EXPECT_TRUE(installed->is_dev);
  EXPECT_EQ(installed->path.parent_path(), packages() / "_dev" / "native@1");
  EXPECT_FALSE(fs::is_symlink(installed->path.parent_path()));
  EXPECT_EQ(logged(Level::Warn, kStorage),
            std::vector<std::string>{
                "native@1 declares native platforms in [compat].platforms; installing as a dev "
                "copy instead of a link so an in-place native rebuild isn't blocked by a running "
                "Houdini session"});
}

TEST_F(StoreTest, RefusesUnsafeVersionsAndAnotherCreatorsFolder) {
  for (const std::string version : {"../../escape", "1/2", "a\\\\b", "..", ""}) {
    const fs::path source = fakes::write_package(root_ / "evil", "acme/tools", version);
    auto refused = install_package(store_, source, InstallMode::Registry);
    ASSERT_FALSE(refused) << version;
    EXPECT_TRUE(refused.error().is<StorageError::UnsafeName>()) << version;
  }
  EXPECT_TRUE(fs::is_empty(packages()));
  EXPECT_FALSE(fs::exists(root_ / "escape"));

  fakes::write_package(root_ / "mine", "acme/tools", "1", {{"mine.txt", "1"}});
  fakes::write_package(root_ / "theirs", "other/tools", "1");
  ASSERT_TRUE(install_package(store_, root_ / "mine", InstallMode::Registry));
  for (InstallMode mode : {InstallMode::Registry, InstallMode::DevLink}) {
    if (mode == InstallMode::DevLink) {
      ASSERT_TRUE(install_package(store_, root_ / "mine", InstallMode::DevLink));
    }
    auto conflict = install_package(store_, root_ / "theirs", mode);
    ASSERT_FALSE(conflict);
    const fs::path folder =
        mode == InstallMode::Registry ? packages() / "tools@1" : packages() / "_dev" / "tools@1";
    EXPECT_EQ(conflict.error().message(),
              "Cannot install other/tools@1: its store folder " + folder.string() +
                  " already holds acme/tools@1, another creator's package with the same slug. "
                  "Remove that package first.");
  }
  EXPECT_TRUE(fs::exists(packages() / "tools@1" / "mine.txt"));
}

} // namespace
} // namespace zel::core
