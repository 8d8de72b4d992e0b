#include "base/archive/tar_reader.hpp"

#include "base/archive/archive_builders.hpp"

#include <gtest/gtest.h>

namespace base::archive {
namespace {

using archive_test::Bytes;
using archive_test::TarItem;

struct Seen {
  std::string path;
  char type;
  std::string data;
};

std::expected<std::vector<Seen>, TarError> walk(const Bytes& archive) {
  auto reader = TarGzReader::open_memory(archive);
  if (!reader)
    return std::unexpected(reader.error());
  std::vector<Seen> seen;
  for (;;) {
    auto entry = reader->next();
    if (!entry)
      return std::unexpected(entry.error());
    if (!*entry)
      return seen;
    Seen s{(*entry)->path, (*entry)->type, {}};
    if (s.path.starts_with("skip")) {
      seen.push_back(s);
      continue; // data left unread must be skipped by next()
    }
    for (;;) {
      auto piece = reader->read_data(7);
      if (!piece)
        return std::unexpected(piece.error());
      if (piece->empty())
        break;
      s.data.append(piece->begin(), piece->end());
    }
    seen.push_back(s);
  }
}

TEST(TarGzReader, EntriesKeepRawTypesAndNames) {
  std::string long_name = "pkg/" + std::string(150, 'n') + "/file.txt";
  auto seen = walk(archive_test::build_tar_gz({
      {.name = "pkg/", .type = '5'},
      {.name = "pkg/a.txt", .content = "alpha"},
      {.name = "skip-me", .content = std::string(2000, 's')},
      {.name = "pkg/link", .type = '2', .link = "a.txt"},
      {.name = "pkg/contiguous", .content = "c", .type = '7'},
      {.name = long_name, .content = "long"},
  }));
  ASSERT_TRUE(seen) << seen.error().message();
  ASSERT_EQ(seen->size(), 6u);
  EXPECT_EQ((*seen)[0].type, '5');
  EXPECT_EQ((*seen)[1].data, "alpha");
  EXPECT_EQ((*seen)[3].type, '2');
  EXPECT_EQ((*seen)[4].type, '7');
  EXPECT_EQ((*seen)[5].path, long_name);
  EXPECT_EQ((*seen)[5].data, "long");
  EXPECT_EQ(tar_type_name('7'), "Continuous");
  EXPECT_EQ(tar_type_name('S'), "GNUSparse");
}

TEST(TarGzReader, PaxPathAppliesToTheNextEntry) {
  Bytes tar;
  std::string record = " path=pkg/from-pax.txt\n";
  std::string line = std::to_string(record.size() + 2) + record;
  archive_test::tar_header(tar, "PaxHeader", 'x', line.size(), "", false);
  archive_test::tar_body(tar, line);
  archive_test::tar_header(tar, "short", '0', 1, "", false);
  archive_test::tar_body(tar, "x");
  tar.resize(tar.size() + 1024);
  auto seen = walk(archive_test::gzip(tar));
  ASSERT_TRUE(seen) << seen.error().message();
  ASSERT_EQ(seen->size(), 1u);
  EXPECT_EQ((*seen)[0].path, "pkg/from-pax.txt");
}

TEST(TarGzReader, PaxGlobalHeadersAreNotEntries) {
  // As git archive writes them: a global header with the commit, then the tree.
  Bytes tar;
  archive_test::pax_header(tar, 'g', {"comment=0123456789abcdef0123456789abcdef01234567"});
  archive_test::tar_header(tar, "mytool-1.0/", '5', 0, "", false);
  archive_test::tar_header(tar, "mytool-1.0/a.txt", '0', 1, "", false);
  archive_test::tar_body(tar, "a");
  tar.resize(tar.size() + 1024);
  auto seen = walk(archive_test::gzip(tar));
  ASSERT_TRUE(seen) << seen.error().message();
  ASSERT_EQ(seen->size(), 2u);
  EXPECT_EQ((*seen)[0].path, "mytool-1.0/");
  EXPECT_EQ((*seen)[1].data, "a");
}

TEST(TarGzReader, PaxSizeGivesTheDataLength) {
  // The header's size field cannot hold more than 8 GiB; the pax record then holds it. Here
  // the header says 0, so only a reader of the record finds the next header after the data.
  Bytes tar;
  archive_test::pax_header(tar, 'x', {"size=700"});
  archive_test::tar_header(tar, "big.bin", '0', 0, "", false);
  archive_test::tar_body(tar, std::string(700, 'b'));
  archive_test::tar_header(tar, "after.txt", '0', 2, "", false);
  archive_test::tar_body(tar, "ok");
  tar.resize(tar.size() + 1024);
  auto seen = walk(archive_test::gzip(tar));
  ASSERT_TRUE(seen) << seen.error().message();
  ASSERT_EQ(seen->size(), 2u);
  EXPECT_EQ((*seen)[0].data, std::string(700, 'b'));
  EXPECT_EQ((*seen)[1].data, "ok");

  Bytes bad;
  archive_test::pax_header(bad, 'x', {"size=12x"});
  archive_test::tar_header(bad, "f", '0', 0, "", false);
  bad.resize(bad.size() + 1024);
  auto refused = walk(archive_test::gzip(bad));
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().is<InvalidHeaderSize>());
}

TEST(TarGzReader, ARegularEntryWithATrailingSlashIsAFolder) {
  auto seen = walk(archive_test::build_tar_gz(
      {{.name = "pkg/d/", .type = '0'}, {.name = "pkg/e/", .type = '\0'}, {.name = "pkg/f"}}));
  ASSERT_TRUE(seen) << seen.error().message();
  ASSERT_EQ(seen->size(), 3u);
  EXPECT_EQ((*seen)[0].type, '5');
  EXPECT_EQ((*seen)[1].type, '5');
  EXPECT_EQ((*seen)[2].type, '0');
}

TEST(TarGzReader, DamageIsReported) {
  auto bad_header = walk(archive_test::build_tar_gz(
      {{.name = "a", .content = "1"}, {.name = "b", .content = "2", .bad_checksum = true}}));
  ASSERT_FALSE(bad_header);
  EXPECT_TRUE(bad_header.error().is<HeaderChecksumMismatch>());
  EXPECT_EQ(bad_header.error().message(), "archive header checksum mismatch");

  Bytes cut = archive_test::build_tar_gz({{.name = "a", .content = std::string(5000, 'x')}});
  cut.resize(cut.size() / 2);
  EXPECT_FALSE(walk(cut));

  Bytes garbage = archive_test::build_tar_gz({{.name = "a", .content = "1"}});
  garbage[12] ^= 0x55;
  EXPECT_FALSE(walk(garbage));

  const auto plain = TarGzReader::open_memory(archive_test::build_tar({{.name = "plain"}}));
  ASSERT_FALSE(plain);
  EXPECT_EQ(plain.error().message(), "the archive is not gzip-compressed");
}

} // namespace
} // namespace base::archive
