// The lock file's writer against its reader: every kind of source, names that need quoting,
// Python pins and metadata read back as written, and the file replaced whole.
#include "zel/core/store/lock_write.hpp"

#include "fakes/files.hpp"
#include "fakes/temp_home.hpp"

#include <gtest/gtest.h>

namespace zel::core {
namespace {

TEST(LockWrite, WhatTheWriterWritesTheReaderReadsBack) {
  ProjectLock lock;
  lock.package = {"acme/rig", "1.0.0"};
  lock.dependencies.emplace(
      "acme/tools", LockedDependency{"1.2.0", std::string(64, 'a'),
                                     LockedUrlSource{"https://dl.example/t \"1\".zip", "^1.2"}});
  lock.dependencies.emplace("B/local",
                            LockedDependency{"0.3.0", std::nullopt, LockedPathSource{"../lib s"}});
  lock.python_dependencies.emplace("typing_extensions", LockedPythonDependency{"4.9.0"});
  lock.metadata = LockMetadata{"2026-12-17T03:00:00Z", "0.49.3", "linux-x86_64"};

  const std::string text = project_lock_to_toml(lock);
  auto read = parse_project_lock(text, "zel.lock");
  ASSERT_TRUE(read) << read.error().message() << "\n" << text;
  EXPECT_EQ(*read, lock);

  ProjectLock bare;
  bare.package = {"acme/rig", "1.0.0"};
  EXPECT_EQ(project_lock_to_toml(bare), "[package]\nname = \"acme/rig\"\nversion = \"1.0.0\"\n");
  EXPECT_EQ(parse_project_lock(project_lock_to_toml(bare), "zel.lock").value(), bare);
}

TEST(LockWrite, TheFileIsReplacedWhole) {
  fakes::TempHome home;
  const auto path = home.path() / "rig" / "zel.lock";
  ProjectLock lock;
  lock.package = {"acme/rig", "1.0.0"};
  ASSERT_TRUE(write_lock_file(path, lock));
  lock.package.version = "1.1.0";
  ASSERT_TRUE(write_lock_file(path, lock));
  EXPECT_EQ(read_lock_file(path).value(), lock);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(path.parent_path()),
                          std::filesystem::directory_iterator()),
            1);

  const auto blocked = home.path() / "file" / "zel.lock";
  fakes::write_text(home.path() / "file", "not a folder");
  auto failed = write_lock_file(blocked, lock);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message(), "failed to write TOML lock file " + blocked.string());
}

} // namespace
} // namespace zel::core
