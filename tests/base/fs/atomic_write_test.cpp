#include "base/fs/atomic_write.hpp"

#include "fakes/files.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace base::fs {
namespace {

using fakes::names_in;
using fakes::read_file;

namespace stdfs = std::filesystem;

class AtomicWriteTest : public ::testing::Test {
protected:
  void SetUp() override {
    dir_ = stdfs::temp_directory_path() /
           ("bf-atomic-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    stdfs::remove_all(dir_);
    stdfs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    stdfs::permissions(dir_ / "locked", stdfs::perms::owner_all, ec);
    stdfs::remove_all(dir_);
  }
  stdfs::path dir_;
};

TEST_F(AtomicWriteTest, CreatesMissingFoldersAndLeavesOnlyTheTarget) {
  const auto target = dir_ / "x" / "y" / "state.json";
  ASSERT_TRUE(atomic_write(target, "{\"a\":1}").has_value());
  EXPECT_EQ(read_file(target), "{\"a\":1}");
  EXPECT_EQ(names_in(dir_ / "x" / "y"), std::vector<std::string>{"state.json"});

  ASSERT_TRUE(atomic_write(target, std::string("\0raw\xff", 5)).has_value());
  EXPECT_EQ(read_file(target), std::string("\0raw\xff", 5));
  EXPECT_EQ(names_in(dir_ / "x" / "y"), std::vector<std::string>{"state.json"});
}

TEST_F(AtomicWriteTest, AWriteTakesAwayTheStaleTemporariesOfKilledWriters) {
  const auto old = stdfs::file_time_type::clock::now() - std::chrono::hours(2);
  struct Leftover {
    const char* name;
    bool stale;
    bool removed;
  };
  const Leftover leftovers[] = {
      {"state.json.k3x9q0ab.tmp", true, true},   {"other.toml.00000000.tmp", true, true},
      {"state.json.k3x9q0ac.tmp", false, false}, // a write that may still be running
      {"state.json.tmp", true, false},           {"state.json.K3X9Q0AB.tmp", true, false},
      {"state.json.k3x9q0a.tmp", true, false},   {"notes.txt", true, false},
  };
  for (const auto& leftover : leftovers) {
    std::ofstream(dir_ / leftover.name) << "partial";
    if (leftover.stale)
      stdfs::last_write_time(dir_ / leftover.name, old);
  }
  stdfs::create_directories(dir_ / "sub.abcdefgh.tmp");
  stdfs::last_write_time(dir_ / "sub.abcdefgh.tmp", old);

  ASSERT_TRUE(atomic_write(dir_ / "state.json", "{}").has_value());
  for (const auto& leftover : leftovers)
    EXPECT_EQ(stdfs::exists(dir_ / leftover.name), !leftover.removed) << leftover.name;
  EXPECT_TRUE(stdfs::exists(dir_ / "sub.abcdefgh.tmp")) << "folders are not touched";
  EXPECT_EQ(read_file(dir_ / "state.json"), "{}");
}

TEST_F(AtomicWriteTest, ModeOfNewFiles) {
  const mode_t old_mask = ::umask(022);
  ASSERT_TRUE(atomic_write(dir_ / "credentials.json", "secret", {kPrivateFileMode}).has_value());
  ASSERT_TRUE(atomic_write(dir_ / "plain.json", "x").has_value());
  // Replacing a file that was readable by others still yields the private mode.
  stdfs::permissions(dir_ / "plain.json", static_cast<stdfs::perms>(0644));
  ASSERT_TRUE(atomic_write(dir_ / "plain.json", "y", {kPrivateFileMode}).has_value());
  ::umask(old_mask);

  struct stat st {};
  ASSERT_EQ(::stat((dir_ / "credentials.json").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat((dir_ / "plain.json").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(AtomicWriteTest, DefaultModeFollowsTheUmask) {
  const mode_t old_mask = ::umask(027);
  ASSERT_TRUE(atomic_write(dir_ / "a.txt", "x").has_value());
  ::umask(old_mask);
  struct stat st {};
  ASSERT_EQ(::stat((dir_ / "a.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

unsigned mode_of(const stdfs::path& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

TEST_F(AtomicWriteTest, AReplacedFileKeepsItsModeNeverWiderThanAsked) {
  const struct {
    const char* name;
    unsigned existing;
    unsigned asked;
    unsigned expected;
  } cases[] = {
      {"private settings stay private", 0600, 0666, 0600},
      {"the umask does not narrow a kept mode", 0664, 0666, 0664},
      {"an executable stays executable", 0755, 0666, 0755},
      {"a read-only file stays read-only", 0444, 0666, 0444},
      {"a private ask narrows a shared file", 0644, 0600, 0600},
      {"a private ask takes others' execute too", 0755, 0600, 0700},
      {"a group ask keeps the group's read", 0664, 0640, 0640},
  };
  const mode_t old_mask = ::umask(022);
  for (const auto& c : cases) {
    const auto target = dir_ / (std::string(c.name) + ".json");
    std::ofstream(target) << "old";
    stdfs::permissions(target, static_cast<stdfs::perms>(c.existing));
    EXPECT_TRUE(atomic_write(target, "new", {static_cast<stdfs::perms>(c.asked)}).has_value())
        << c.name;
    EXPECT_EQ(read_file(target), "new") << c.name;
    EXPECT_EQ(mode_of(target), c.expected) << c.name;
  }
  ::umask(old_mask);
}

TEST_F(AtomicWriteTest, ALinkIsWrittenThroughToItsFinalFileAndStays) {
  stdfs::create_directories(dir_ / "dotfiles" / "nested");
  stdfs::create_directories(dir_ / "home");
  const auto real = dir_ / "dotfiles" / "nested" / "settings.json";
  const struct {
    const char* name;
    std::vector<std::pair<stdfs::path, stdfs::path>> links; // link, what it points to
  } cases[] = {
      {"absolute", {{"settings.json", real}}},
      {"relative to the link's folder", {{"settings.json", "../dotfiles/nested/settings.json"}}},
      {"a chain",
       {{"settings.json", "hop.json"},
        {"hop.json", "../dotfiles/nested/hop.json"},
        {dir_ / "dotfiles" / "nested" / "hop.json", "settings.json"}}},
  };
  const mode_t old_mask = ::umask(022);
  for (const auto& c : cases) {
    std::ofstream(real) << "old";
    stdfs::permissions(real, static_cast<stdfs::perms>(0600));
    for (const auto& [link, to] : c.links)
      stdfs::create_symlink(to, link.is_absolute() ? link : dir_ / "home" / link);
    const auto target = dir_ / "home" / "settings.json";

    ASSERT_TRUE(atomic_write(target, "new").has_value()) << c.name;
    EXPECT_TRUE(stdfs::is_symlink(target)) << c.name;
    EXPECT_EQ(stdfs::read_symlink(target), c.links.front().second) << c.name;
    EXPECT_EQ(read_file(real), "new") << c.name;
    EXPECT_EQ(mode_of(real), 0600u) << c.name;

    for (const auto& [link, to] : c.links)
      stdfs::remove(link.is_absolute() ? link : dir_ / "home" / link);
    EXPECT_TRUE(names_in(dir_ / "home").empty()) << c.name;
    EXPECT_EQ(names_in(dir_ / "dotfiles" / "nested"), std::vector<std::string>{"settings.json"})
        << c.name;
  }
  ::umask(old_mask);
}

TEST_F(AtomicWriteTest, ADanglingLinkOrALoopFailsAndChangesNothing) {
  stdfs::create_directories(dir_ / "gone");
  const struct {
    const char* name;
    std::vector<std::pair<const char*, const char*>> links;
    std::errc error;
  } cases[] = {
      {"dangling", {{"settings.json", "gone/settings.json"}}, std::errc::no_such_file_or_directory},
      {"dangling at the end of a chain",
       {{"settings.json", "hop.json"}, {"hop.json", "gone/settings.json"}},
       std::errc::no_such_file_or_directory},
      {"a loop",
       {{"settings.json", "hop.json"}, {"hop.json", "settings.json"}},
       std::errc::too_many_symbolic_link_levels},
  };
  for (const auto& c : cases) {
    for (const auto& [link, to] : c.links)
      stdfs::create_symlink(to, dir_ / link);

    auto result = atomic_write_with_step(dir_ / "settings.json", "new");
    ASSERT_FALSE(result.has_value()) << c.name;
    EXPECT_EQ(result.error().code, c.error) << c.name;
    EXPECT_EQ(result.error().step, AtomicWriteStep::Stage) << c.name;
    for (const auto& [link, to] : c.links)
      EXPECT_EQ(stdfs::read_symlink(dir_ / link), to) << c.name;
    EXPECT_TRUE(names_in(dir_ / "gone").empty()) << c.name;

    for (const auto& [link, to] : c.links)
      stdfs::remove(dir_ / link);
    EXPECT_EQ(names_in(dir_), std::vector<std::string>{"gone"}) << c.name;
  }
}

TEST_F(AtomicWriteTest, FailedRenameKeepsTheOldContentAndNoTemporary) {
  // The target is a non-empty folder: the rename fails after the bytes were written.
  const auto target = dir_ / "state.json";
  stdfs::create_directories(target / "inside");
  auto result = atomic_write(target, "new");
  ASSERT_FALSE(result.has_value());
  EXPECT_TRUE(result.error());
  EXPECT_EQ(names_in(dir_), std::vector<std::string>{"state.json"});
  EXPECT_TRUE(stdfs::is_directory(target));
}

TEST_F(AtomicWriteTest, FailureNamesTheStepThatFailed) {
  std::ofstream(dir_ / "file") << "x";
  stdfs::create_directories(dir_ / "busy" / "inside");
  const struct {
    stdfs::path target;
    bool create_parents;
    AtomicWriteStep step;
  } cases[] = {
      {dir_ / "file" / "sub" / "a.txt", true, AtomicWriteStep::CreateParents},
      {dir_ / "missing" / "a.txt", false, AtomicWriteStep::Stage},
      {dir_ / "busy", false, AtomicWriteStep::Commit},
  };
  for (const auto& c : cases) {
    auto result = atomic_write_with_step(c.target, "new", {.create_parents = c.create_parents});
    ASSERT_FALSE(result.has_value()) << c.target;
    EXPECT_EQ(result.error().step, c.step) << c.target;
    EXPECT_TRUE(result.error().code) << c.target;
  }
  EXPECT_EQ(names_in(dir_), (std::vector<std::string>{"busy", "file"}));
}

TEST_F(AtomicWriteTest, UnwritableFolderFailsWithTheSystemError) {
  if (::geteuid() == 0)
    GTEST_SKIP() << "root writes anywhere";
  stdfs::create_directories(dir_ / "locked");
  std::ofstream(dir_ / "locked" / "state.json") << "old";
  stdfs::permissions(dir_ / "locked", stdfs::perms::owner_read | stdfs::perms::owner_exec);
  auto result = atomic_write(dir_ / "locked" / "state.json", "new");
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), std::errc::permission_denied);
  EXPECT_EQ(read_file(dir_ / "locked" / "state.json"), "old");
}

TEST_F(AtomicWriteTest, ConcurrentWritersEachLeaveAWholeFile) {
  const auto target = dir_ / "sessions.json";
  std::vector<std::thread> writers;
  for (int t = 0; t < 8; ++t) {
    writers.emplace_back([&, t] {
      const std::string body(4096, static_cast<char>('a' + t));
      for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(atomic_write(target, body).has_value());
    });
  }
  for (auto& w : writers)
    w.join();
  const std::string body = read_file(target);
  ASSERT_EQ(body.size(), 4096u);
  EXPECT_EQ(body, std::string(4096, body[0]));
  EXPECT_EQ(names_in(dir_), std::vector<std::string>{"sessions.json"});
}

} // namespace
} // namespace base::fs
