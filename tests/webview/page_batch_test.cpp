// The framing of a batch of messages to a page: lengths in the page's own measure (UTF-16 code
// units), texts a GVariant string can carry.
#include "webview/bridge/page_batch.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Case {
  const char* name;
  std::vector<std::string> messages;
  std::string framed;
};

} // namespace

TEST(PageBatch, FramesEachMessageWithItsLengthInUtf16Units) {
  const std::vector<Case> cases{
      {"none", {}, ""},
      {"in order", {"R1:1:null", "E{}", "R2:0:\"no\""}, "9:R1:1:null3:E{}9:R2:0:\"no\""},
      {"empty message", {"", "E1"}, "0:2:E1"},
      {"two- and three-byte characters count once", {"caf\u00e9 \u65e5"}, "6:caf\u00e9 \u65e5"},
      {"past U+FFFF counts twice", {"\U0001D11E!"}, "3:\U0001D11E!"},
      {"ill-formed bytes become U+FFFD",
       {"a\xFF"
        "b",
        "\xC3"},
       "3:a\uFFFDb1:\uFFFD"},
      {"NUL becomes U+FFFD", {std::string("a\0b", 3)}, "3:a\uFFFDb"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(webview::frame_page_batch(c.messages), c.framed) << c.name;
}
