// Expected answers pinned from the reference glob and gitignore matchers, except where the
// package format says otherwise ("**" that is not a whole component is an error in stage
// patterns).
#include "zel/core/pack/glob.hpp"
#include "zel/core/pack/ignore_rules.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zel::core {
namespace {

struct GlobCase {
  std::string pattern;
  std::string name;
  bool matches;
};

TEST(Glob, StagePatternsMatchTheWholeSlashName) {
  const std::vector<GlobCase> cases = {
      {"*.pdb", "a.pdb", true},
      {"*.pdb", "x/y/a.pdb", true},
      {"dso/*", "dso/a/b.dll", true},
      {"dso/*", "dso/b.dll", true},
      {"dist/", "dist/x", false},
      {"dist/", "dist", false},
      {"dist/**", "dist/x", true},
      {"dist/**", "dist", false},
      {"*", ".hidden", true},
      {"*", "a/.b", true},
      {"?", "b", true},
      {"?", "é", false},
      {"?é", "xé", true},
      {"x?", "xé", false},
      {"**", "foo/bar/baz", true},
      {"**/foo", "foo", true},
      {"**/foo", "a/b/foo", true},
      {"foo/**", "foo", false},
      {"foo/**", "foo/bar/baz", true},
      {"a/**/b", "a/b", true},
      {"a/**/b", "a/x/b", true},
      {"a/**/b", "ab", false},
      {"[a-c]", "b", true},
      {"[a-c]", "d", false},
      {"[!a]*", "dist", true},
      {"[!a]*", "a/c", false},
      {"[!]]", "b", true},
      {"{a,b}", "b", true},
      {"{a,b}", "ab", false},
      {"*/b", "a/x/b", true},
      {"a/*", "a/.b", true},
      {"a/*", "ab", false},
      {"\\*", "*", true},
      {"\\*", "a", false},
      {"a}", "a", true},
      {"[a-]", "-", true},
  };
  for (const GlobCase& c : cases) {
    auto glob = Glob::compile(c.pattern);
    ASSERT_TRUE(glob) << c.pattern << ": " << glob.error();
    EXPECT_EQ(glob->matches(c.name), c.matches) << c.pattern << " against " << c.name;
  }
}

TEST(Glob, BadPatternsNameTheirFault) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"[ab", "error parsing glob '[ab': unclosed character class; missing ']'"},
      {"[c-a]", "error parsing glob '[c-a]': invalid range; 'c' > 'a'"},
      {"{a,{b,c}}", "error parsing glob '{a,{b,c}}': nested alternate groups are not allowed"},
      {"{a", "error parsing glob '{a': unclosed alternate group; missing '}' (maybe escape '{' "
             "with '[{]'?)"},
      {"a\\", "error parsing glob 'a\\': dangling '\\'"},
      {"a**", "error parsing glob 'a**': invalid use of **; must be one path component"},
      {"a/**b", "error parsing glob 'a/**b': invalid use of **; must be one path component"},
  };
  for (const auto& [pattern, message] : cases) {
    auto glob = Glob::compile(pattern);
    ASSERT_FALSE(glob) << pattern;
    EXPECT_EQ(glob.error(), message);
  }
}

TEST(Glob, PathologicalPatternsStayLinear) {
  auto glob = Glob::compile("*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*b");
  ASSERT_TRUE(glob);
  EXPECT_FALSE(glob->matches(std::string(100000, 'a')));
}

struct IgnoreCase {
  std::vector<std::string> lines;
  std::string path;
  bool is_dir;
  bool ignored;
};

TEST(IgnoreRules, DecideLikeGitignoreWithNegationsThatReachIntoIgnoredFolders) {
  const std::vector<IgnoreCase> cases = {
      {{}, ".git/config", false, true},
      {{}, "a/.git/x", false, true},
      {{}, ".git", false, false}, // a file named .git
      {{}, "x/.zel/y", false, true},
      {{"!.git/"}, ".git/config", false, false},
      {{"build/"}, "build/sub/x", false, true},
      {{"build/"}, "src/build/x", false, true},
      {{"build/"}, "build", false, false},
      {{"build/", "!build/tool.dll"}, "build/tool.dll", false, false},
      {{"build/", "!build/tool.dll"}, "build/other.dll", false, true},
      {{"build/", "!build/"}, "build/tool.dll", false, false},
      {{"build/**"}, "build/sub/x", false, true},
      {{"build/**"}, "build", true, false},
      {{"/foo"}, "foo", false, true},
      {{"/foo"}, "a/foo", false, false},
      {{"doc/foo"}, "doc/foo", false, true},
      {{"doc/foo"}, "a/doc/foo", false, false},
      {{"foo/"}, "foo", false, false},
      {{"foo/"}, "foo", true, true},
      {{"*.log", "!keep.log"}, "d/x.log", false, true},
      {{"*.log", "!keep.log"}, "keep.log", false, false},
      {{"a/**/foo"}, "a/foo", false, true},
      {{"a/**/foo"}, "a/b/foo", false, true},
      {{"a/**/foo"}, "doc/foo", false, false},
      {{"\\#c", "#a#b", "\\!x"}, "#c", false, true},
      {{"\\#c", "#a#b", "\\!x"}, "a#b", false, false},
      {{"\\#c", "#a#b", "\\!x"}, "!x", false, true},
      {{"sp\\ "}, "sp ", false, true},
      {{"sp  "}, "sp", false, true},
      {{"sp  "}, "sp ", false, false},
      {{"dir/*"}, "dir/sub/f", false, true},
      {{"[", "x.log"}, "x.log", false, true}, // the bad line is skipped
      {{"**"}, "keep.log", false, true},
      {{"dir/**/f"}, "dir/f", false, true},
      {{"a**"}, "ab", false, true},
      {{"Foo"}, "foo", false, false},
  };
  for (const IgnoreCase& c : cases) {
    IgnoreRules rules;
    rules.add_line(".git/");
    rules.add_line(".zel/");
    for (const std::string& line : c.lines)
      rules.add_line(line);
    EXPECT_EQ(rules.is_ignored(c.path, c.is_dir), c.ignored)
        << testing::PrintToString(c.lines) << " " << c.path;
  }
}

} // namespace
} // namespace zel::core
