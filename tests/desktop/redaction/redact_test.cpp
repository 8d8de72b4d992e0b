#include "desktop/redaction/redact.hpp"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace desktop::redaction {
namespace {

struct Case {
  std::string_view input;
  std::string_view home;
  std::string_view expected;
};

TEST(RedactTest, EachRuleInItsOrder) {
  const Case cases[] = {
      // Home folder first, exact only.
      {R"(opened C:\Users\ann\proj\scene.hip)", R"(C:\Users\ann)",
       R"(opened <HOME>\proj\scene.hip)"},
      {"/home/ann/x and /home/ann/y", "/home/ann", "<HOME>/x and <HOME>/y"},
      {R"(c:\users\ann\proj)", R"(C:\Users\ann)", R"(c:\users\<USER>\proj)"},
      {R"(C:\Users\ann\proj)", "", R"(C:\Users\<USER>\proj)"},
      // Other users' folders keep everything but the user segment.
      {R"(C:\Users\bob\Desktop)", "", R"(C:\Users\<USER>\Desktop)"},
      {"/home/bob/x", "/home/ann", "/home/<USER>/x"},
      {"/HOME/bob", "", "/HOME/<USER>"},
      {"/home/ bob", "", "/home/ bob"},
      {"/usr/home", "", "/usr/home"},
      // E-mail addresses.
      {"mail ann.o'neil+x@studio.example.com now", "", "mail ann.o'<EMAIL> now"},
      {"a@b.c", "", "a@b.c"},
      // JWT-like tokens.
      {"token eyJhbGci.eyJzdWIi.c2lnbmF0dXJl end", "", "token <REDACTED> end"},
      {"eyJabcd.efgh", "", "<REDACTED>"},
      {"xeyJabcd.efgh", "", "xeyJabcd.efgh"},
      // Sensitive query parameters; others stay.
      {"brackenfold://callback?code=abc123&state=xyz&lang=en", "",
       "brackenfold://callback?code=<REDACTED>&state=<REDACTED>&lang=en"},
      {"https://s3/x?X-Amz-Signature=ff00 done", "",
       "https://s3/x?X-Amz-Signature=<REDACTED> done"},
      {"https://x/?Code=1", "", "https://x/?Code=<REDACTED>"},
      // Bearer and basic credentials, even when basic is an ordinary word.
      {"Authorization: Bearer abc.def-123", "", "Authorization: Bearer <REDACTED>"},
      {"basic setup", "", "basic <REDACTED>"},
      {R"({"auth":"BASIC dXNlcjpw"})", "", R"({"auth":"BASIC <REDACTED>"})"},
      // Secret-named keys, in text and JSON forms.
      {R"({"apiKey": "k-123", "name": "x"})", "", R"({"apiKey": "<REDACTED>", "name": "x"})"},
      {"password=hunter2; user=ann", "", "password=<REDACTED>; user=ann"},
      {"MY_SECRET_KEY: abc", "", "MY_SECRET_KEY: <REDACTED>"},
      {"refresh_token='abc' x", "", "refresh_token='<REDACTED>' x"},
      {"license-key = ABC,DEF", "", "license-key = <REDACTED>,DEF"},
      {"private_keys=1", "", "private_keys=<REDACTED>"},
      {"apikeys are fine", "", "apikeys are fine"},
      // Nothing to find.
      {"Launching Houdini 20.5.410 for project 7", "/home/ann",
       "Launching Houdini 20.5.410 for project 7"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(redact(c.input, c.home), c.expected);
  }
}

TEST(RedactTest, LaterRulesSeeEarlierReplacements) {
  // The e-mail rule runs before the secret-key rule, which then takes the marker as value.
  EXPECT_EQ(redact("token=ann@example.com", ""), "token=<REDACTED>");
  // The home replacement runs before the user-name rule, so the own folder is "<HOME>".
  EXPECT_EQ(redact("/home/ann/.config password: x", "/home/ann"),
            "<HOME>/.config password: <REDACTED>");
}

TEST(RedactTest, UnicodeWhitespaceAndInvalidBytes) {
  // U+00A0 is whitespace under Unicode rules: it ends the user segment.
  EXPECT_EQ(redact("/home/b\xC3\xA9\xC3\xA9\xC2\xA0rest", ""), "/home/<USER>\xC2\xA0rest");
  EXPECT_EQ(redact("bearer\xE2\x80\x83tok", ""), "bearer\xE2\x80\x83<REDACTED>");
  EXPECT_EQ(redact("/home/bob\xff/x", ""), "/home/<USER>/x");
}

TEST(RedactTest, HomeOnlyWhereTheFolderEnds) {
  const Case cases[] = {
      {"/home/annie/p and /home/ann/p", "/home/ann", "/home/<USER>/p and <HOME>/p"},
      {"cd /home/ann", "/home/ann", "cd <HOME>"},
      {R"(C:\Users\ann\x C:\Users\anna)", R"(C:\Users\ann)", R"(<HOME>\x C:\Users\<USER>)"},
      // A home given with its trailing separator is the same folder.
      {"/home/ann/p", "/home/ann/", "<HOME>/p"},
      // A root folder as home replaces nothing.
      {"/usr/bin/env a/b", "/", "/usr/bin/env a/b"},
      {R"(C:\x)", R"(\)", R"(C:\x)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(redact(c.input, c.home), c.expected);
  }
}

std::string repeated(std::string_view piece, std::size_t times) {
  std::string out;
  out.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i)
    out += piece;
  return out;
}

TEST(RedactTest, LongRunsNeverEndTheProgram) {
  // Runs that once made a pattern backtrack without end: each is plain text and comes back
  // as it was, within the matcher's limits.
  for (const std::string& text :
       {repeated("token", 1200), repeated("x_token_", 1000), repeated("secretKey", 1000),
        repeated("password-", 1000), repeated("a.b-", 20000), repeated("eyJ-", 20000),
        "token" + std::string(200000, ' ') + "x"}) {
    SCOPED_TRACE(text.substr(0, 20));
    EXPECT_EQ(redact(text, ""), text);
  }
  // Matches inside and after such runs are still found.
  EXPECT_EQ(redact(repeated("token", 1200) + "=v ann@example.com", ""),
            repeated("token", 1200) + "=<REDACTED> <EMAIL>");
  EXPECT_EQ(redact(repeated("a.", 5000) + "@example.com token: x", ""),
            "<EMAIL> token: <REDACTED>");
}

TEST(RedactTest, ARunBeyondTheMatchersLimitIsRedactedWhole) {
  // Twelve million letters are more work than the matcher may spend on one start.
  const std::string huge(12'000'000, 'a');
  EXPECT_EQ(redact("before " + huge + " after token=1", ""),
            "before <REDACTED> after token=<REDACTED>");
}

TEST(RedactTest, ManyThreadsAtOnce) {
  std::vector<std::thread> threads;
  std::vector<std::string> results(8);
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i)
        results[t] = redact("Bearer abc /home/bob/x", "");
    });
  }
  for (auto& t : threads)
    t.join();
  for (const auto& r : results)
    EXPECT_EQ(r, "Bearer <REDACTED> /home/<USER>/x");
}

} // namespace
} // namespace desktop::redaction
