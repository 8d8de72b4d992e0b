#include "zel/core/script_run/command_tokens.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace zel::core {
namespace {

using Args = std::vector<std::string>;

class CommandLineTest : public ::testing::Test {
protected:
  void SetUp() override {
    ::unsetenv("BF_CL_UNSET");
    ::setenv("BF_CL_OWN", "own value", 1);
    ::setenv("BF_CL_BAD", "\xff\xfe", 1);
  }
  void TearDown() override {
    ::unsetenv("BF_CL_OWN");
    ::unsetenv("BF_CL_BAD");
  }

  Tokenized tokenize(std::string_view source) {
    auto result = tokenize_command_line(source, vars_);
    EXPECT_TRUE(result) << source << ": " << (result ? "" : result.error().message());
    return result.value_or(Tokenized{});
  }

  std::map<std::string, std::string> vars_{
      {"ROOT", "/pkg root"}, {"EMPTY", ""}, {"BF_CL_OWN", "from map"}};
};

TEST_F(CommandLineTest, LookupPrefersTheMapThenTheOwnEnvironment) {
  EXPECT_EQ(lookup_var("ROOT", vars_), "/pkg root");
  EXPECT_EQ(lookup_var("BF_CL_OWN", vars_), "from map");
  EXPECT_EQ(lookup_var("BF_CL_OWN", {}), "own value");
  EXPECT_EQ(lookup_var("BF_CL_UNSET", vars_), "");
  EXPECT_EQ(lookup_var("BF_CL_BAD", vars_), ""); // not valid text: unset
}

TEST_F(CommandLineTest, ArgumentsFromQuotesEscapesAndExpansions) {
  struct Case {
    std::string_view source;
    Args args;
  } cases[] = {
      {"tool -c 'print(1)'", {"tool", "-c", "print(1)"}},
      {"  tool \t a   b  ", {"tool", "a", "b"}},
      {"tool   ", {"tool"}},
      {"tool \"\"", {"tool", ""}},
      {"tool '' x", {"tool", "", "x"}},
      {"a\"b c\"d", {"ab cd"}},
      {"tool 'a \"$ROOT\" \\n'", {"tool", "a \"$ROOT\" \\n"}},
      {"tool \"$ROOT/x\" $ROOT", {"tool", "/pkg root/x", "/pkg root"}},
      {"tool ${ROOT}bin", {"tool", "/pkg rootbin"}},
      {"tool $ROOT.x", {"tool", "/pkg root.x"}},
      {"tool $BF_CL_UNSET/x", {"tool", "/x"}},
      {"tool $EMPTY", {"tool", ""}},
      {"tool $BF_CL_UNSET", {"tool", ""}},
      {"tool ${1x}", {"tool", "${1x}"}},
      {"tool ${A B}", {"tool", "${A B}"}},
      {"tool ${A", {"tool", "${A"}},
      {"tool ${A \"x\" y", {"tool", "${A \"x\" y"}},
      {"tool ${}", {"tool", "${}"}},
      {"tool $", {"tool", "$"}},
      {"tool $1", {"tool", "$1"}},
      {"tool $-x \"$\"", {"tool", "$-x", "$"}},
      {"tool a\\ b \\'c\\\" \\$ROOT", {"tool", "a b", "'c\"", "$ROOT"}},
      {"tool \"a\\\"b\\\\c\\d\"", {"tool", "a\"b\\cd"}},
      {"tool C:\\dir\\x", {"tool", "C:dirx"}},
      {"tool \"a | b; c & d\" 'e > f'", {"tool", "a | b; c & d", "e > f"}},
      {"tool 100%PATH%", {"tool", "100%PATH%"}},
      {"tool \xc3\xa9t\xc3\xa9 \"\xe2\x82\xac\"", {"tool", "\xc3\xa9t\xc3\xa9", "\xe2\x82\xac"}},
      {"tool a\vb", {"tool", "a\vb"}},
      {"", {}},
      {"   ", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    Tokenized result = tokenize(c.source);
    ASSERT_TRUE(std::holds_alternative<Args>(result));
    EXPECT_EQ(std::get<Args>(result), c.args);
  }
}

TEST_F(CommandLineTest, ExpansionsAreNeitherSplitNorRetokenised) {
  vars_["TRICKY"] = "a b 'c' \"d\" $ROOT | e";
  Tokenized result = tokenize("tool $TRICKY");
  ASSERT_TRUE(std::holds_alternative<Args>(result));
  EXPECT_EQ(std::get<Args>(result), (Args{"tool", "a b 'c' \"d\" $ROOT | e"}));
}

TEST_F(CommandLineTest, ParseErrors) {
  struct Case {
    std::string_view source;
    std::string_view reason;
  } cases[] = {
      {"tool 'abc", "unterminated single-quoted string"},
      {"tool \"abc", "unterminated double-quoted string"},
      {"tool \"${A\"", "unterminated double-quoted string"},
      {"tool \"abc\\", "trailing backslash inside double-quoted string"},
      {"tool abc\\", "trailing backslash"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    auto result = tokenize_command_line(c.source, vars_);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message(), c.reason);
  }
}

TEST_F(CommandLineTest, UnquotedShellCharactersChooseTheShell) {
  for (char c : std::string_view("\n\r&();<>`|")) {
    std::string source = std::string("echo a ") + c + " b";
    SCOPED_TRACE(source);
    Tokenized result = tokenize(source);
    ASSERT_TRUE(std::holds_alternative<ShellRoute>(result));
    EXPECT_EQ(std::get<ShellRoute>(result).reason,
              std::string("unquoted shell metacharacter '") + c + "' in source");
  }
  // The first one met decides, even after a part that would fail to parse.
  auto early = tokenize_command_line("echo a | b 'open", vars_);
  ASSERT_TRUE(early);
  EXPECT_TRUE(std::holds_alternative<ShellRoute>(*early));
  // An escaped one is an ordinary character.
  EXPECT_EQ(std::get<Args>(tokenize("echo a \\| b")), (Args{"echo", "a", "|", "b"}));
}

TEST(CmdVariablesTest, ReferencesBecomePercentForms) {
  struct Case {
    std::string_view source;
    std::string_view converted;
  } cases[] = {
      {"echo $A && echo ${B}", "echo %A% && echo %B%"},
      {"echo ${}x | more", "echo x | more"},
      {"echo ${a-b} | more", "echo ${a-b} | more"},
      {"echo a | more", "echo a | more"},
      {"echo ${1x} | more", "echo ${1x} | more"},
      {"echo ${A_1", "echo %A_1%"},
      {"echo ${", "echo "},
      {"echo $ $1 100$", "echo $ $1 100$"},
      {"echo '$HOME' \"$X.y\" & x", "echo '%HOME%' \"%X%.y\" & x"},
      {"echo ${a$B}", "echo ${a%B%}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(to_cmd_variables(c.source), c.converted);
  }
}

TEST(ShellCommandTest, EachHostsShell) {
  ShellCommand windows = shell_command(platform::windows_host(), "echo $A | more");
  EXPECT_EQ(windows.program, "cmd");
  EXPECT_EQ(windows.args, (Args{"/C", "echo %A% | more"}));

  ShellCommand linux = shell_command(platform::linux_host(), "echo $A | more");
  EXPECT_EQ(linux.program, "/bin/sh");
  EXPECT_EQ(linux.args, (Args{"-c", "echo $A | more"}));
}

TEST(ResolveProgramTest, FolderPartsSuffixesAndBareNames) {
  std::vector<std::filesystem::path> files;
  auto exists = [&](const std::filesystem::path& p) {
    return std::find(files.begin(), files.end(), p) != files.end();
  };
  const std::filesystem::path wd = "/work/pkg";

  files = {"/work/pkg/bin/tool.exe"};
  EXPECT_EQ(resolve_program("bin/tool", wd, ".exe", exists), "/work/pkg/bin/tool.exe");
  EXPECT_EQ(resolve_program("bin/tool", wd, "", exists), "bin/tool");
  files = {};
  EXPECT_EQ(resolve_program("bin/tool", wd, ".exe", exists), "bin/tool");
  files = {"/work/pkg/bin/tool", "/work/pkg/bin/tool.exe"};
  EXPECT_EQ(resolve_program("bin/tool", wd, ".exe", exists), "/work/pkg/bin/tool");
  files = {"/work/pkg/run.py.exe"};
  EXPECT_EQ(resolve_program("./run.py", wd, ".exe", exists), "./run.py");

  EXPECT_EQ(resolve_program("/usr/bin/env", wd, ".exe", exists), "/usr/bin/env");
  EXPECT_EQ(resolve_program("python", wd, ".exe", exists), "python");
}

} // namespace
} // namespace zel::core
