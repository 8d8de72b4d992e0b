// Opening the package store for one operation: its folders made under ~/.zel, a configuration
// that cannot be read reported with its own message.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "desktop/packages/package_store.hpp"
#include "fakes/temp_home.hpp"

namespace desktop::packages {
namespace {

namespace fs = std::filesystem;

TEST(OpenPackageStore, MakesTheStoreFoldersUnderTheZelHome) {
  fakes::TempHome home;
  auto opened = open_package_store();
  ASSERT_TRUE(opened) << opened.error().message;
  EXPECT_EQ(opened->store->packages_dir(), home.path() / ".zel" / "packages");
  EXPECT_TRUE(fs::is_directory(home.path() / ".zel" / "packages"));
  EXPECT_TRUE(fs::is_directory(home.path() / ".zel" / "cache"));
}

TEST(OpenPackageStore, FailuresArePackageErrors) {
  fakes::TempHome home;
  fs::create_directories(home.path() / ".zel");
  std::ofstream(home.path() / ".zel" / "config.toml") << "[storage\n";
  auto broken = open_package_store();
  ASSERT_FALSE(broken);
  EXPECT_EQ(broken.error().code, ErrorCode::PackageError);
  EXPECT_FALSE(broken.error().message.empty());

  // The store's home is a file: its folders cannot be made.
  std::ofstream(home.path() / ".zel" / "config.toml")
      << "[storage]\nhome_dir = '" << (home.path() / "blocked").string() << "'\n";
  std::ofstream(home.path() / "blocked") << "a file";
  auto blocked = open_package_store();
  ASSERT_FALSE(blocked);
  EXPECT_EQ(blocked.error().code, ErrorCode::PackageError);
  EXPECT_TRUE(blocked.error().message.starts_with("Failed to initialize package storage: "))
      << blocked.error().message;
}

} // namespace
} // namespace desktop::packages
