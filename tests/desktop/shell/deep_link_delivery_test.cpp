// How links reach the handler: the prefix test, the notification payload's two forms, and the
// second start's argument-count rule, which also brings the main window back.
#include <gtest/gtest.h>

#include "desktop/shell/deep_link_delivery.hpp"
#include "fakes/capturing_log.hpp"
#include "fakes/headless_app.hpp"

namespace desktop::shell {
namespace {

TEST(DeepLinkDelivery, ThePrefixIsComparedByteForByte) {
  EXPECT_TRUE(has_deep_link_prefix("brackenfold://"));
  EXPECT_TRUE(has_deep_link_prefix("brackenfold://callback?code=1&state=2"));
  EXPECT_FALSE(has_deep_link_prefix("brackenfold:/"));
  EXPECT_FALSE(has_deep_link_prefix("Brackenfold://callback"));
  EXPECT_FALSE(has_deep_link_prefix(" brackenfold://callback"));
  EXPECT_FALSE(has_deep_link_prefix("https://brackenfold.example/"));
}

TEST(DeepLinkDelivery, TheFirstLinkOfAPayloadIsTaken) {
  struct Case {
    std::string_view payload;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {R"(["brackenfold://callback?code=a"])", "brackenfold://callback?code=a"},
      {R"(["https://x", "brackenfold://two", "brackenfold://three"])", "brackenfold://two"},
      {R"("brackenfold://single")", "brackenfold://single"},
      {"\"brackenfold://single\" \n", "brackenfold://single"},
      {R"("brackenfold://single" x)", std::nullopt},
      {R"(["https://x"])", std::nullopt},
      {"[]", std::nullopt},
      {R"({"url":"brackenfold://x"})", std::nullopt},
      {"[1]", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(first_deep_link_in_payload(c.payload), c.expected) << c.payload;
}

TEST(DeepLinkDelivery, ASecondStartFocusesTheWindowAndNotesItsLink) {
  fakes::HeadlessApp app;
  const auto handle = app.handle();
  struct Case {
    std::vector<std::string> argv;
    std::vector<std::string> messages;
  };
  const std::string warning_start = "Second instance carried a deep link but argv has 3 entries";
  const Case cases[] = {
      {{"/usr/bin/brackenfold", "brackenfold://callback?code=c&state=s"},
       {"Second instance carried a deep link — forwarded to the handler",
        "Second instance launched — focusing existing window"}},
      {{"/usr/bin/brackenfold", "--flag", "brackenfold://callback?code=c&state=s"},
       {warning_start, "Second instance launched — focusing existing window"}},
      {{"/usr/bin/brackenfold"}, {"Second instance launched — focusing existing window"}},
  };
  for (const Case& c : cases) {
    app.on_main([&] {
      (void)handle.window("main")->minimize();
      (void)handle.window("main")->hide();
      return 0;
    });
    fakes::CapturingLog log;
    app.on_main([&] {
      on_second_instance(handle, c.argv, "/tmp");
      return 0;
    });
    const auto records = log.records();
    ASSERT_EQ(records.size(), c.messages.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
      EXPECT_TRUE(records[i].message.starts_with(c.messages[i])) << records[i].message;
      EXPECT_EQ(records[i].target, "brackenfold_desktop_lib");
    }
    auto* main = handle.window("main");
    EXPECT_TRUE(app.on_main([&] { return *main->is_visible() && *main->is_focused(); }));
    EXPECT_FALSE(app.on_main([&] { return *main->is_minimized(); }));
  }
}

} // namespace
} // namespace desktop::shell
