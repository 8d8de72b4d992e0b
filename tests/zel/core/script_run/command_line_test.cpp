#include "zel/core/script_run/command_line.hpp"

#include "platform/process/captured_output.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace zel::core {
namespace {

TEST(JoinCommandLine, QuotesEveryArgumentForTheHostShell) {
  struct Case {
    std::vector<std::string> args;
    std::string windows;
    std::string posix;
  };
  const Case cases[] = {
      {{}, "tool.exe", "tool.exe"},
      {{"a b", ""}, R"(tool.exe "a b" "")", "tool.exe 'a b' ''"},
      {{R"(say "hi")"}, R"(tool.exe "say \"hi\"")", R"(tool.exe 'say "hi"')"},
      {{R"(C:\dir\)"}, R"(tool.exe "C:\dir\")", R"(tool.exe 'C:\dir\')"},
      {{"it's", "$HOME", "`id`;rm -rf /"},
       R"(tool.exe "it's" "$HOME" "`id`;rm -rf /")",
       R"(tool.exe 'it'\''s' '$HOME' '`id`;rm -rf /')"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(join_command_line("tool.exe", c.args, platform::windows_host()), c.windows);
    EXPECT_EQ(join_command_line("tool.exe", c.args, platform::linux_host()), c.posix);
  }
}

TEST(JoinCommandLine, ThePosixShellGetsEachArgumentBackWhole) {
  const std::vector<std::string> args = {"a b", "", "it's", "$HOME", "`id`;echo x", "\\'\"", "*"};
  const std::string line = join_command_line("printf '[%s]\\n'", args, platform::linux_host());
  auto child = platform::spawn({.program = "/bin/sh",
                                .args = {"-c", line},
                                .out = platform::Stdio::pipe(),
                                .err = platform::Stdio::pipe()});
  ASSERT_TRUE(child);
  auto output = platform::wait_with_output(*child);
  ASSERT_TRUE(output);
  EXPECT_EQ(output->out, "[a b]\n[]\n[it's]\n[$HOME]\n[`id`;echo x]\n[\\'\"]\n[*]\n");
}

} // namespace
} // namespace zel::core
