#include "desktop/shell/deep_link.hpp"

#include "fakes/capturing_log.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace desktop::shell {
namespace {

struct Seen {
  std::vector<std::pair<std::string, std::string>> sign_ins;
  std::vector<auth::OAuthError> failures;

  DeepLinkHooks hooks() {
    return {[this](std::string code, std::string state) {
              sign_ins.emplace_back(std::move(code), std::move(state));
            },
            [this](const auth::OAuthError& error) { failures.push_back(error); }};
  }
};

std::vector<std::string> deep_link_lines(const fakes::CapturingLog& log) {
  std::vector<std::string> out;
  for (const auto& record : log.records())
    if (record.target == "brackenfold_desktop_lib::deep_link")
      out.push_back(std::string(base::log::level_name(record.level)) + " " + record.message);
  return out;
}

TEST(DeepLinkTest, TheCallbackStartsTheExchangeWithTheFirstDecodedValues) {
  fakes::CapturingLog log;
  Seen seen;
  handle_deep_link("brackenfold://callback?code=a%2Bb+c&state=s%201&code=second&state=x",
                   seen.hooks());
  EXPECT_EQ(seen.sign_ins, (std::vector<std::pair<std::string, std::string>>{{"a+b c", "s 1"}}));
  EXPECT_TRUE(seen.failures.empty());
  EXPECT_EQ(
      deep_link_lines(log),
      std::vector<std::string>{"INFO Deep link carries an OAuth code; exchanging for tokens"});
}

TEST(DeepLinkTest, TheSameLinkTwiceInARowIsHandledOnce) {
  fakes::CapturingLog log;
  Seen seen;
  const std::string link = "brackenfold://callback?code=twice&state=s";
  handle_deep_link(link, seen.hooks());
  handle_deep_link(link, seen.hooks());
  EXPECT_EQ(seen.sign_ins.size(), 1u);
  EXPECT_EQ(deep_link_lines(log).back(),
            "DEBUG Deep link already handled; ignoring duplicate delivery");
}

TEST(DeepLinkTest, ErrorsAndOtherLinks) {
  fakes::CapturingLog log;
  Seen seen;
  handle_deep_link("brackenfold://callback?error=access_denied&error_description=User+said+no",
                   seen.hooks());
  handle_deep_link("brackenfold://callback?code=only&error=server_error&error_description=",
                   seen.hooks());
  handle_deep_link("brackenfold://open/project?id=1", seen.hooks());
  handle_deep_link("not a url at all", seen.hooks());
  EXPECT_TRUE(seen.sign_ins.empty());
  EXPECT_EQ(seen.failures, (std::vector<auth::OAuthError>{{"access_denied", "User said no"},
                                                          {"server_error", std::nullopt}}));
  const auto lines = deep_link_lines(log);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "WARN Deep link carries an OAuth error: access_denied");
  EXPECT_EQ(lines[1], "WARN Deep link carries an OAuth error: server_error");
  EXPECT_EQ(lines[2],
            "WARN Deep link has neither an auth code nor an error (path Some(\"/project\")); "
            "ignoring");
  EXPECT_TRUE(lines[3].starts_with("WARN Failed to parse OAuth deep-link URL: ")) << lines[3];
  EXPECT_EQ(lines[4], "WARN Deep link has neither an auth code nor an error (path None); ignoring")
      << "a link that does not parse leaves both warnings";
}

TEST(DeepLinkTest, ACodeWithItsStateWinsOverAnError) {
  fakes::CapturingLog log;
  Seen seen;
  handle_deep_link("brackenfold://callback?error=access_denied&code=c1&state=s1", seen.hooks());
  EXPECT_EQ(seen.sign_ins, (std::vector<std::pair<std::string, std::string>>{{"c1", "s1"}}));
  EXPECT_TRUE(seen.failures.empty());
}

TEST(DeepLinkTest, OnlyTheLastHandledLinkCountsAsADuplicate) {
  Seen seen;
  const std::string first = "brackenfold://callback?code=first&state=s";
  const std::string second = "brackenfold://callback?code=second&state=s";
  for (const std::string& link : {first, second, second, first})
    handle_deep_link(link, seen.hooks());
  EXPECT_EQ(seen.sign_ins, (std::vector<std::pair<std::string, std::string>>{
                               {"first", "s"}, {"second", "s"}, {"first", "s"}}));
}

} // namespace
} // namespace desktop::shell
