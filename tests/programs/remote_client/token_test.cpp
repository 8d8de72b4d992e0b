#include "programs/remote_client/token.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "fakes/temp_home.hpp"

namespace programs::remote_client {
namespace {

namespace fs = std::filesystem;

struct TokenTest : ::testing::Test {
  fakes::TempHome home;
  fs::path write(const std::string& name, const std::string& text) {
    const fs::path file = home.path() / name;
    std::ofstream(file, std::ios::binary) << text;
    return file;
  }
};

TEST_F(TokenTest, TakesTheFirstSourceThatHoldsAToken) {
  const fs::path named = write("named", "from-named-file\n");
  const fs::path kept = write("kept", "from-kept-file");
  struct Case {
    TokenSources sources;
    std::string value;
    std::optional<fs::path> file;
  } cases[] = {
      {{"explicit", named, "variable", kept}, "explicit", std::nullopt},
      {{"  ", named, "variable", kept}, "from-named-file", named},
      {{std::nullopt, std::nullopt, " variable ", kept}, "variable", std::nullopt},
      {{std::nullopt, std::nullopt, "", kept}, "from-kept-file", kept},
      // As editors save it: a Windows line end, a byte order mark.
      {{.token_file = write("crlf", "from-crlf\r\n")}, "from-crlf", home.path() / "crlf"},
      {{.token_file = write("bom", "\xEF\xBB\xBF from-bom\r\n")}, "from-bom", home.path() / "bom"},
  };
  for (const auto& c : cases) {
    const auto found = find_token(c.sources);
    ASSERT_TRUE(found) << found.error().message();
    EXPECT_EQ(found->value, c.value);
    EXPECT_EQ(found->file, c.file);
  }
}

TEST_F(TokenTest, ANamedFileMustHoldATokenWhileTheKeptFileMayBeAbsent) {
  const auto missing = find_token({.token_file = home.path() / "nope"});
  ASSERT_FALSE(missing);
  ASSERT_TRUE(missing.error().is<TokenFileUnreadable>());
  EXPECT_NE(missing.error().message().find("nope: no such file"), std::string::npos);

  const auto empty = find_token({.token_file = write("empty", "\n")});
  ASSERT_FALSE(empty);
  EXPECT_NE(empty.error().message().find("the file is empty"), std::string::npos);

  const auto none = find_token({.kept_file = home.path() / "nope"});
  ASSERT_FALSE(none);
  ASSERT_TRUE(none.error().is<TokenMissing>());
  EXPECT_NE(none.error().message().find("BRACKENFOLD_REMOTE_TOKEN"), std::string::npos);
}

TEST_F(TokenTest, TheKeptFileLiesInTheApplicationsHomeFolder) {
  EXPECT_EQ(kept_token_file(), home.path() / ".brackenfold" / "remote-api-token");
}

} // namespace
} // namespace programs::remote_client
