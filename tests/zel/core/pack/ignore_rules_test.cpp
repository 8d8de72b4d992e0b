// Ignore-file lines read with git's syntax. The expected answers are those of `git
// check-ignore` for a .gitignore holding the one line.
#include "zel/core/pack/ignore_rules.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zel::core {
namespace {

TEST(IgnoreRules, LinesFollowGitsSyntax) {
  struct Case {
    std::string line;
    std::vector<std::string> ignored;
    std::vector<std::string> kept;
  };
  const Case cases[] = {
      // Braces are plain characters, not alternatives.
      {"*.{jpg,png}", {"a.{jpg,png}"}, {"a.jpg", "a.png"}},
      {"x{a,b}y", {"x{a,b}y"}, {"xay", "xby"}},
      {"file{1", {"file{1", "sub/file{1"}, {"file1"}},
      {"a}b,c", {"a}b,c"}, {"ab"}},
      // Trailing spaces go unless a backslash quotes one; the quoted one stays.
      {"foo\\ ", {"foo "}, {"foo", "foo\\"}},
      {"bar\\  ", {"bar "}, {"bar", "bar  "}},
      {"baz  ", {"baz"}, {"baz "}},
      {"tab\t", {"tab\t"}, {"tab"}},
      {"\\#hash", {"#hash"}, {"hash"}},
      {"# comment", {}, {"# comment", "comment"}},
      {"   ", {}, {"   ", " "}},
      {"odd\\", {}, {"odd\\", "odd"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("line: [" + c.line + "]");
    IgnoreRules rules;
    rules.add_line(c.line);
    for (const std::string& path : c.ignored)
      EXPECT_TRUE(rules.is_ignored(path, false)) << "[" << path << "]";
    for (const std::string& path : c.kept)
      EXPECT_FALSE(rules.is_ignored(path, false)) << "[" << path << "]";
  }
}

} // namespace
} // namespace zel::core
