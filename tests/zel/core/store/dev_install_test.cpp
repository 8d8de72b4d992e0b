#include "zel/core/store/dev_install.hpp"

#include "base/crypto/sha256.hpp"
#include "fakes/files.hpp"
#include "store_fixture.hpp"
#include "zel/core/store/staging_path.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdlib>

namespace zel::core {
namespace {

namespace fs = std::filesystem;
using base::log::Level;

constexpr std::string_view kDevTarget = "zel_core::storage::dev_install";

void set_time(const fs::path& path, std::int64_t seconds, std::int64_t nanoseconds = 0) {
  fs::last_write_time(path, fs::file_time_type::clock::from_sys(
                                std::chrono::sys_seconds(std::chrono::seconds(seconds)) +
                                std::chrono::nanoseconds(nanoseconds)));
}

// The fingerprint stream of one file, as the format fixes it.
std::string stream_of(const std::string& relative, std::uint64_t size,
                      std::optional<std::pair<std::uint64_t, std::uint32_t>> time) {
  std::string out = relative;
  out.push_back('\0');
  for (int i = 0; i < 8; ++i)
    out.push_back(static_cast<char>(size >> (8 * i)));
  if (time) {
    for (int i = 0; i < 8; ++i)
      out.push_back(static_cast<char>(time->first >> (8 * i)));
    for (int i = 0; i < 4; ++i)
      out.push_back(static_cast<char>(time->second >> (8 * i)));
  }
  return out;
}

TEST_F(StoreTest, CopyPlacesEveryFileAndCopiesLinkedFilesAsContent) {
  const fs::path source = root_ / "src";
  fakes::write_package(source, "acme/tools", "1", {{"a/b/deep.txt", "deep"}, {"top.txt", "top"}});
  fs::create_directories(source / "empty");
  fs::create_symlink(source / "top.txt", source / "linked.txt");
  ASSERT_TRUE(copy_package_tree(source, root_ / "out" / "target"));
  EXPECT_EQ(fakes::read_file(root_ / "out" / "target" / "a" / "b" / "deep.txt"), "deep");
  EXPECT_FALSE(fs::is_symlink(root_ / "out" / "target" / "linked.txt"));
  EXPECT_EQ(fakes::read_file(root_ / "out" / "target" / "linked.txt"), "top");
  EXPECT_TRUE(fs::is_directory(root_ / "out" / "target" / "empty"));

  fs::create_directory_symlink(source / "a", source / "folder-link");
  auto failed = copy_package_tree(source, root_ / "again");
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message(),
            "failed to copy file to " + (root_ / "again" / "folder-link").string());

  fs::create_directories(root_ / "blank");
  ASSERT_TRUE(copy_package_tree(root_ / "blank", root_ / "blank-copy"));
  EXPECT_TRUE(fs::is_empty(root_ / "blank-copy"));
}

// Folders nested below `top` until the path of the deepest is longer than the system lets a
// path be; returns the first folder that cannot be opened by its path. Made relative to open
// folders, since no path to them can be used.
fs::path nest_past_path_max(const fs::path& top) {
  const std::string name(200, 'n');
  fs::path path = top;
  fs::path first_too_long;
  int dir = ::open(top.c_str(), O_DIRECTORY | O_RDONLY);
  while (dir >= 0 && path.native().size() < PATH_MAX + name.size()) {
    if (::mkdirat(dir, name.c_str(), 0755) != 0)
      break;
    path /= name;
    if (first_too_long.empty() && path.native().size() >= PATH_MAX)
      first_too_long = path;
    const int next = ::openat(dir, name.c_str(), O_DIRECTORY | O_RDONLY);
    ::close(dir);
    dir = next;
  }
  if (dir >= 0)
    ::close(dir);
  return first_too_long;
}

TEST_F(StoreTest, AWalkThatFailsInsideAFolderNamesThatFolder) {
  // The copy's own paths stay shorter than the source's, so the walk is what fails.
  const fs::path source = root_ / std::string(250, 's');
  fakes::write_package(source, "acme/tools", "1", {{"top.txt", "top"}});
  const fs::path failing = nest_past_path_max(source);
  ASSERT_FALSE(failing.empty());
  auto failed = copy_package_tree(source, root_ / "t");
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message(), "failed to walk source directory at " + failing.string());
  // rm walks by open folders; a removal by paths would stop where the walk did.
  EXPECT_EQ(
      std::system(("rm -rf '" + source.string() + "' '" + (root_ / "t").string() + "'").c_str()),
      0);
}

TEST_F(StoreTest, FingerprintHashesPathsSizesAndTimesInComponentOrder) {
  const fs::path source = root_ / "src";
  fs::create_directories(source);
  EXPECT_EQ(*fingerprint_dev_source(source), base::crypto::to_hex(base::crypto::sha256("")));

  // "a/z" sorts before "a-b" component by component, though '-' < '/' as text.
  fakes::write_text(source / "a-b", "12");
  fakes::write_text(source / "a" / "z", "1");
  fakes::write_text(source / "old", "");
  set_time(source / "a-b", 1'700'000'000, 5);
  set_time(source / "a" / "z", 1'600'000'000, 0);
  set_time(source / "old", -100);
  fs::create_symlink(source / "a-b", source / "link");
  const std::string expected = base::crypto::to_hex(base::crypto::sha256(
      stream_of("a/z", 1, {{1'600'000'000, 0}}) + stream_of("a-b", 2, {{1'700'000'000, 5}}) +
      stream_of("old", 0, std::nullopt)));
  EXPECT_EQ(*fingerprint_dev_source(source), expected);

  set_time(source / "a" / "z", 1'600'000'001);
  EXPECT_NE(*fingerprint_dev_source(source), expected);
  EXPECT_FALSE(fingerprint_dev_source(root_ / "missing"));
}

TEST_F(StoreTest, ALostCommitRaceIsSuccessAndOtherFailuresKeepTheStaging) {
  const fs::path container = packages() / "_dev" / "tools@1";
  const fs::path staging = dev_staging_path(container);
  EXPECT_EQ(staging.parent_path(), container);
  EXPECT_TRUE(staging.filename().string().starts_with(".stage-"));
  EXPECT_NE(dev_staging_path(container), staging);

  fakes::write_package(container / "fp", "acme/tools", "1");
  fakes::write_package(staging, "acme/tools", "1");
  ASSERT_TRUE(commit_dev_copy(staging, container / "fp"));
  EXPECT_FALSE(fs::exists(staging));

  fakes::write_text(container / "other" / "file", "not a copy");
  fakes::write_package(staging, "acme/tools", "1");
  auto failed = commit_dev_copy(staging, container / "other");
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message(),
            "failed to commit dev copy to " + (container / "other").string());
  EXPECT_TRUE(fs::exists(staging / "zel.toml"));
}

TEST_F(StoreTest, ClearingATargetWarnsForLinksAndOldVersionsAndNeverFollowsALink) {
  const fs::path work = fakes::write_package(root_ / "work", "acme/tools", "1", {{"a.txt", "x"}});
  EXPECT_TRUE(clear_install_target(packages() / "tools@1", "tools", "1"));
  EXPECT_TRUE(logged(Level::Warn, kDevTarget).empty());

  fs::create_directory_symlink(work, packages() / "tools@1");
  fakes::write_text(packages() / "tools@1.exec-modes", "");
  ASSERT_TRUE(clear_install_target(packages() / "tools@1", "tools", "1"));
  EXPECT_TRUE(fs::exists(work / "a.txt"));
  fs::copy(work, packages() / "tools@1", fs::copy_options::recursive);
  ASSERT_TRUE(clear_install_target(packages() / "tools@1", "tools", "1"));
  EXPECT_TRUE(fs::is_empty(packages()));
  EXPECT_EQ(logged(Level::Warn, kDevTarget),
            (std::vector<std::string>{"replacing existing link install for tools@1 at " +
                                          (packages() / "tools@1").string(),
                                      "package tools@1 already exists, removing old version"}));
}

TEST_F(StoreTest, APriorDevLinkGivesWayToACopyContainer) {
  const fs::path work = fakes::write_package(root_ / "work", "acme/tools", "1");
  const fs::path container = packages() / "_dev" / "tools@1";
  EXPECT_TRUE(replace_prior_dev_link(container));
  fs::create_directories(container.parent_path());
  fs::create_directory_symlink(work, container);
  ASSERT_TRUE(replace_prior_dev_link(container));
  EXPECT_FALSE(fs::exists(fs::symlink_status(container)));
  EXPECT_TRUE(fs::exists(work / "zel.toml"));
  EXPECT_EQ(logged(Level::Warn, kDevTarget),
            std::vector<std::string>{"replacing prior dev link at " + container.string() +
                                     " with a content-addressed copy"});
  fs::create_directories(container / "fp");
  ASSERT_TRUE(replace_prior_dev_link(container));
  EXPECT_TRUE(fs::exists(container / "fp"));
}

} // namespace
} // namespace zel::core
