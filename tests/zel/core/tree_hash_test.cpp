#include "zel/core/tree_hash.hpp"

#include "base/crypto/sha256.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace zel::core {
namespace {

namespace fs = std::filesystem;

class TreeHash : public testing::Test {
protected:
  fs::path root_ =
      fs::path(testing::TempDir()) /
      ("tree_hash_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
  void SetUp() override {
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override { fs::remove_all(root_); }

  void write(const fs::path& dir, const std::string& relative, std::string_view content) {
    fs::path path = dir / relative;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
  }
  fs::path tree(std::string_view name) {
    fs::path dir = root_ / name;
    fs::create_directories(dir);
    return dir;
  }
  std::string hash(const fs::path& dir) {
    auto digest = compute_tree_hash(dir);
    EXPECT_TRUE(digest) << (digest ? "" : digest.error().message());
    return digest.value_or("");
  }
  std::string hash_with(const fs::path& dir, bool open_ahead) {
    auto digest = compute_tree_hash(dir, open_ahead);
    EXPECT_TRUE(digest) << (digest ? "" : digest.error().message());
    return digest.value_or("");
  }
};

std::string sha_hex(std::string_view data) {
  return base::crypto::to_hex(base::crypto::sha256(data));
}

TEST_F(TreeHash, EmptyTreesAndSingleFileRoot) {
  fs::path empty = tree("empty");
  fs::create_directories(empty / "a" / "b");
  EXPECT_EQ(hash(empty), sha_hex(""));
  write(root_, "single.bin", "hello");
  EXPECT_EQ(hash(root_ / "single.bin"), sha_hex("hello"));
}

TEST_F(TreeHash, FeedsNamesAndBytesInComponentOrder) {
  fs::path t = tree("order");
  write(t, "a-b", "2");
  write(t, "a/b", "1");
  write(t, "z", "3");
  // a/b sorts before a-b, although '/' sorts after '-' as a character.
  EXPECT_EQ(hash(t), sha_hex("a/b1a-b2z3"));

  fs::path x = tree("x"), y = tree("y");
  write(x, "ab", "c");
  write(y, "a", "bc");
  EXPECT_EQ(hash(x), hash(y));
}

TEST_F(TreeHash, ContentNamesAndPlacesMatterTimesAndModesDoNot) {
  fs::path t = tree("t");
  write(t, "d/f.txt", "data");
  std::string base = hash(t);
  fs::permissions(t / "d" / "f.txt", fs::perms::owner_all);
  fs::last_write_time(t / "d" / "f.txt", fs::file_time_type::clock::now() - std::chrono::hours(5));
  EXPECT_EQ(hash(t), base);

  write(t, ".zel-checksum", "anything");
  write(t, "d/.zel-checksum", "else");
  EXPECT_EQ(hash(t), base);
  write(t, ".ZEL-checksum", "x");
  EXPECT_NE(hash(t), base);
  fs::remove(t / ".ZEL-checksum");

  fs::create_symlink(t / "d" / "f.txt", t / "link");
  fs::create_directory_symlink(t / "d", t / "dirlink");
  EXPECT_EQ(hash(t), base);

  // A root that is itself a link is followed.
  fs::create_directory_symlink(t, root_ / "root-link");
  EXPECT_EQ(hash(root_ / "root-link"), base);

  write(t, "d/f.txt", "datA");
  EXPECT_NE(hash(t), base);
  write(t, "d/f.txt", "data");
  fs::rename(t / "d" / "f.txt", t / "d" / "g.txt");
  EXPECT_NE(hash(t), base);
}

TEST_F(TreeHash, SpecialFilesDoNotBlock) {
  fs::path t = tree("fifo");
  write(t, "a", "1");
  ASSERT_EQ(::mkfifo((t / "pipe").c_str(), 0600), 0);
  EXPECT_EQ(hash(t), sha_hex("a1pipe"));
}

TEST_F(TreeHash, NonUtf8NamesAreReplacedAndFailuresNameTheOperation) {
  fs::path t = tree("bytes");
  write(t, std::string("n\xFF") + "e", "x");
  EXPECT_EQ(hash(t), sha_hex("n\xEF\xBF\xBD"
                             "ex"));

  auto missing = compute_tree_hash(root_ / "missing");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message(),
            "failed to walk directory for checksum " + (root_ / "missing").string());

  if (::geteuid() != 0) {
    write(t, "locked", "x");
    fs::permissions(t / "locked", fs::perms::none);
    auto locked = compute_tree_hash(t);
    ASSERT_FALSE(locked);
    EXPECT_EQ(locked.error().op, "open file for checksum");
  }
  auto fetch = compute_tree_hash_for_fetch(root_ / "missing");
  ASSERT_FALSE(fetch);
  EXPECT_EQ(fetch.error().message(),
            "IO error: failed to walk directory for checksum " + (root_ / "missing").string());
}

// A socket in the tree: no one, root included, can open it as a file. Bound from inside its
// folder, since a socket's path is limited to some hundred bytes.
void make_socket(const fs::path& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  const fs::path before = fs::current_path();
  fs::current_path(path.parent_path());
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string name = path.filename().string();
  ASSERT_LT(name.size(), sizeof address.sun_path);
  std::copy(name.begin(), name.end(), address.sun_path);
  const int bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  fs::current_path(before);
  ::close(fd);
  ASSERT_EQ(bound, 0) << std::strerror(errno);
}

// Many files are opened ahead on a thread of their own, in batches; the digest is still the one
// of opening them in turn, and the failure reported is the first in path order.
TEST_F(TreeHash, OpeningAheadGivesTheDigestOfOpeningInTurn) {
  fs::path t = tree("many");
  for (int i = 0; i < 300; ++i)
    write(t, "d" + std::to_string(i % 7) + "/f" + std::to_string(i),
          std::string(i * 37 % 3000, 'a' + i % 26));
  write(t, "d0/empty", "");
  write(t, "big/a-read", std::string(256 * 1024, 'h'));
  write(t, "big/past-reads", std::string(256 * 1024 * 3 + 17, 'p'));
  write(t, "d3/.zel-checksum", "ignored");
  fs::create_symlink(t / "d1" / "f1", t / "d2" / "link");
  fs::create_directory_symlink(t / "d4", t / "dirlink");

  const std::string in_turn = hash_with(t, false);
  EXPECT_EQ(in_turn.size(), 64U);
  EXPECT_EQ(hash_with(t, true), in_turn);
  EXPECT_EQ(hash(t), in_turn);

  // d5/f5 and d6/f6 cannot be opened; d5 comes first in path order however the opens go.
  fs::remove(t / "d5" / "f5");
  fs::remove(t / "d6" / "f6");
  make_socket(t / "d5" / "f5");
  make_socket(t / "d6" / "f6");
  for (bool open_ahead : {false, true}) {
    auto refused = compute_tree_hash(t, open_ahead);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().op, "open file for checksum");
    EXPECT_EQ(refused.error().path, t / "d5" / "f5") << "open ahead: " << open_ahead;
  }
}

} // namespace
} // namespace zel::core
