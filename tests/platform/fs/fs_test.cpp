#include "platform/fs/dir_link.hpp"
#include "platform/fs/directory.hpp"
#include "platform/fs/entry_info.hpp"
#include "platform/fs/exchange.hpp"
#include "platform/fs/file.hpp"
#include "platform/fs/mapped_file.hpp"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>

namespace platform::fs {
namespace {

namespace stdfs = std::filesystem;

class Fs : public testing::Test {
protected:
  stdfs::path root_ =
      stdfs::path(testing::TempDir()) /
      ("platform_fs_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
  void SetUp() override {
    stdfs::remove_all(root_);
    stdfs::create_directories(root_);
  }
  void TearDown() override { stdfs::remove_all(root_); }
};

TEST_F(Fs, FolderLevelsRefuseWhatIsNotARealFolder) {
  EXPECT_TRUE(make_dir_checked(root_ / "made"));
  EXPECT_TRUE(make_dir_checked(root_ / "made"));
  std::ofstream(root_ / "file") << "x";
  stdfs::create_directory_symlink(root_ / "made", root_ / "link");
  EXPECT_EQ(make_dir_checked(root_ / "file").error(), std::errc::not_a_directory);
  EXPECT_EQ(make_dir_checked(root_ / "link").error(), std::errc::too_many_symbolic_link_levels);
  EXPECT_EQ(make_dir_checked(root_ / "missing" / "a").error(),
            std::errc::no_such_file_or_directory);

  auto entries = list_dir(root_);
  ASSERT_TRUE(entries);
  std::sort(entries->begin(), entries->end(),
            [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
  ASSERT_EQ(entries->size(), 3u);
  EXPECT_EQ((*entries)[0].name, "file");
  EXPECT_EQ((*entries)[0].kind, DirEntry::Kind::Other);
  EXPECT_EQ((*entries)[1].kind, DirEntry::Kind::Link);
  EXPECT_EQ((*entries)[2].kind, DirEntry::Kind::Directory);
  EXPECT_EQ(list_dir(root_ / "missing").error().path, root_ / "missing");
  EXPECT_TRUE(*is_dir(root_ / "link"));
  EXPECT_FALSE(*is_dir(root_ / "file"));
}

TEST_F(Fs, WritesNeverFollowALinkWhereAskedNot) {
  std::ofstream(root_ / "target") << "keep";
  stdfs::create_symlink(root_ / "target", root_ / "link");
  EXPECT_EQ(open_write_no_follow(root_ / "link").error(), std::errc::too_many_symbolic_link_levels);
  EXPECT_EQ(create_new(root_ / "target").error(), std::errc::file_exists);

  auto fd = open_write_no_follow(root_ / "new");
  ASSERT_TRUE(fd);
  ASSERT_EQ(*write_some(fd->get(), "hello world", 11), 11u);
  ASSERT_TRUE(write_at(fd->get(), "W", 1, 6));
  ASSERT_TRUE(close(std::move(*fd)));

  auto in = open_read(root_ / "new");
  ASSERT_TRUE(in);
  EXPECT_EQ(*file_size(in->get()), 11u);
  char buffer[16] = {};
  EXPECT_EQ(*read_at(in->get(), buffer, sizeof buffer, 6), 5u); // short only at the end
  EXPECT_EQ(std::string(buffer, 5), "World");
  EXPECT_EQ(*read_some(in->get(), buffer, 5), 5u);
  EXPECT_EQ(std::string(buffer, 5), "hello");

  ASSERT_TRUE(rename_over(root_ / "new", root_ / "link"));
  EXPECT_FALSE(stdfs::is_symlink(root_ / "link"));
  std::ifstream kept(root_ / "target");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "keep");

  auto temp = make_temp_dir(root_ / "stage-");
  ASSERT_TRUE(temp);
  EXPECT_TRUE(temp->filename().string().starts_with("stage-"));
  EXPECT_EQ(stdfs::status(*temp).permissions() & stdfs::perms::all, stdfs::perms::owner_all);
}

TEST_F(Fs, DirectoryLinksAreMadeToldApartAndRemovedWithoutTheirTarget) {
  stdfs::create_directories(root_ / "work" / "inner");
  std::ofstream(root_ / "work" / "inner" / "file") << "kept";
  ASSERT_TRUE(create_dir_link(root_ / "work", root_ / "link"));
  EXPECT_EQ(create_dir_link(root_ / "work", root_ / "link").error(), std::errc::file_exists);
  EXPECT_TRUE(*is_dir_link(root_ / "link"));
  EXPECT_FALSE(*is_dir_link(root_ / "work"));
  EXPECT_EQ(is_dir_link(root_ / "missing").error(), std::errc::no_such_file_or_directory);
  EXPECT_EQ(remove_dir_link(root_ / "work").error(), std::errc::invalid_argument);
  ASSERT_TRUE(remove_dir_link(root_ / "link"));
  EXPECT_FALSE(stdfs::exists(stdfs::symlink_status(root_ / "link")));
  EXPECT_TRUE(stdfs::exists(root_ / "work" / "inner" / "file"));
}

TEST_F(Fs, ExchangeSwapsTwoFoldersInOneStep) {
  stdfs::create_directories(root_ / "a");
  stdfs::create_directories(root_ / "b");
  std::ofstream(root_ / "a" / "from-a") << "a";
  ASSERT_TRUE(create_dir_link(root_ / "b", root_ / "link"));
  EXPECT_FALSE(exchange_entries(root_ / "a", root_ / "link"));
  EXPECT_TRUE(stdfs::exists(root_ / "link" / "from-a"));
  EXPECT_TRUE(*is_dir_link(root_ / "a"));
  EXPECT_EQ(exchange_entries(root_ / "a", root_ / "missing"), std::errc::no_such_file_or_directory);
}

TEST_F(Fs, EntryInfoReadsSizeAndModificationTimeOfTheEntryItself) {
  std::ofstream(root_ / "file") << "12345";
  stdfs::last_write_time(root_ / "file", stdfs::file_time_type::clock::from_sys(
                                             std::chrono::sys_seconds(std::chrono::seconds(-5)) +
                                             std::chrono::nanoseconds(250)));
  auto info = entry_info(root_ / "file");
  ASSERT_TRUE(info);
  EXPECT_EQ(info->size, 5u);
  EXPECT_EQ(info->modified_seconds, -5);
  EXPECT_EQ(info->modified_nanoseconds, 250u);
  ASSERT_TRUE(create_dir_link(root_ / "file", root_ / "link"));
  EXPECT_NE(entry_info(root_ / "link")->size, 5u);
}

TEST_F(Fs, AMappedFileShowsItsBytesInPlace) {
  std::ofstream(root_ / "data", std::ios::binary) << std::string("zip\0bytes", 9);
  std::ofstream(root_ / "empty", std::ios::binary);
  auto mapped = MappedFile::open(root_ / "data");
  ASSERT_TRUE(mapped);
  const auto bytes = mapped->bytes();
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
            std::string("zip\0bytes", 9));
  auto empty = MappedFile::open(root_ / "empty");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->bytes().empty());
  EXPECT_EQ(MappedFile::open(root_ / "missing").error(), std::errc::no_such_file_or_directory);
}

} // namespace
} // namespace platform::fs
