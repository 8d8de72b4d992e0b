#include "desktop/houdini/background_md5.hpp"

#include <gtest/gtest.h>

#include <random>

namespace desktop::houdini {
namespace {

std::string random_text(std::size_t size) {
  std::string text(size, '\0');
  std::mt19937 random(7);
  for (auto& c : text)
    c = static_cast<char>(random());
  return text;
}

TEST(BackgroundMd5, MatchesTheDigestOfTheWholeTextWhateverTheBlocks) {
  const std::string text = random_text(5 * 1024 * 1024 + 77);
  BackgroundMd5 md5;
  std::size_t at = 0;
  for (std::size_t piece = 1; at < text.size(); piece = piece * 3 + 1) {
    const std::size_t take = std::min(piece % 1'000'000 + 1, text.size() - at);
    BackgroundMd5::Block block = md5.spare(take);
    EXPECT_TRUE(block.empty());
    block.assign(text.begin() + static_cast<std::ptrdiff_t>(at),
                 text.begin() + static_cast<std::ptrdiff_t>(at + take));
    md5.add(std::move(block));
    at += take;
  }
  EXPECT_EQ(md5.finish(), base::crypto::to_hex(base::crypto::md5(text)));
  BackgroundMd5 empty;
  EXPECT_EQ(empty.finish(), "d41d8cd98f00b204e9800998ecf8427e");
}

} // namespace
} // namespace desktop::houdini
