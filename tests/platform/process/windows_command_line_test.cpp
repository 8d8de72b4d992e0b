#include "platform/process/windows_command_line.hpp"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(WindowsCommandLineTest, ArgumentsQuotedByTheRuntimeRules) {
  struct Case {
    std::string_view argument;
    std::string_view quoted;
  } cases[] = {
      {"plain", "plain"},
      {"", "\"\""},
      {"two words", "\"two words\""},
      {"tab\there", "\"tab\there\""},
      {"C:\\dir\\", "C:\\dir\\"},
      {"C:\\my dir\\", "\"C:\\my dir\\\\\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"a\\\"b", "\"a\\\\\\\"b\""},
      {"%PATH%", "%PATH%"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argument);
    EXPECT_EQ(quote_windows_argument(c.argument), c.quoted);
  }
}

TEST(WindowsCommandLineTest, ShellRouteLineIsOneArgument) {
  EXPECT_EQ(windows_command_line("cmd", {"/C", "echo a | more"}), "cmd /C \"echo a | more\"");
  EXPECT_EQ(windows_command_line("cmd", {"/C", "echo %A% && echo %B%"}),
            "cmd /C \"echo %A% && echo %B%\"");
}

TEST(WindowsCommandLineTest, BatchFileArguments) {
  auto line = windows_batch_command_line(
      "C:\\Windows\\System32\\cmd.exe", "C:\\p\\build.bat",
      {"plain", "two words", "a&b", "%HOME%", "say \"x\"", "", "dir\\ x\\"});
  ASSERT_TRUE(line);
  EXPECT_EQ(*line, "C:\\Windows\\System32\\cmd.exe /e:ON /v:OFF /d /c \"C:\\p\\build.bat plain "
                   "\"two words\" \"a&b\" \"%%cd:~,%HOME%%cd:~,%\" \"say \"\"x\"\"\" \"\" "
                   "\"dir\\ x\\\\\"\"");

  for (std::string bad : {std::string("a\nb"), std::string("a\rb"), std::string("a\0b", 3)}) {
    auto refused = windows_batch_command_line("cmd.exe", "x.bat", {"ok", bad});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(), "batch file arguments are invalid");
  }
}

} // namespace
} // namespace platform
