#include "platform/desktop/desktop_entry.hpp"
#include "platform/xdg_dirs.hpp"

#include <gtest/gtest.h>

namespace desktop_entry_test {

using namespace platform::desktop;

TEST(DesktopEntry, ExecArgumentsAreQuotedAndEscapedAsTheFormatReadsThem) {
  struct Case {
    const char* argument;
    const char* written;
  } cases[] = {
      {"/opt/app/brackenfold", "/opt/app/brackenfold"},
      {"/home/a b/app", "\"/home/a b/app\""},
      {"", "\"\""},
      {"100%", "100%%"},
      {"say \"hi\"", "\"say \\\\\"hi\\\\\"\""},
      {"$HOME", "\"\\\\$HOME\""},
      {"back\\slash", "\"back\\\\\\\\slash\""},
      {"tick`", "\"tick\\\\`\""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(exec_argument(c.argument), c.written) << c.argument;
}

TEST(DesktopEntry, RendersTheApplicationGroup) {
  DesktopEntry entry;
  entry.name = "Brackenfold Desktop";
  entry.comment = "starts at login";
  entry.exec = {"/home/me/My Apps/brackenfold", "--minimized"};
  entry.field_code = "%u";
  entry.mime_types = {"x-scheme-handler/brackenfold"};
  entry.no_display = true;
  EXPECT_EQ(render_desktop_entry(entry),
            "[Desktop Entry]\nType=Application\nVersion=1.0\nName=Brackenfold Desktop\n"
            "Comment=starts at login\n"
            "Exec=\"/home/me/My Apps/brackenfold\" --minimized %u\nTerminal=false\n"
            "NoDisplay=true\nMimeType=x-scheme-handler/brackenfold;\n");
  EXPECT_EQ(string_value(" line\nnext"), "\\sline\\nnext");
  EXPECT_TRUE(valid_entry_name("Brackenfold Desktop"));
  for (const char* bad : {"", ".", "..", "a/b", "a\nb"})
    EXPECT_FALSE(valid_entry_name(bad)) << bad;
}

TEST(XdgDirs, UserDirsFileGivesNamedFolders) {
  const std::string text = "# comment\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
                           "XDG_DOWNLOAD_DIR=\"/data/dl\"\nXDG_MUSIC_DIR=\"$HOME\"\n"
                           "XDG_VIDEOS_DIR=broken\n";
  const std::filesystem::path home = "/home/me";
  EXPECT_EQ(platform::xdg::parse_user_dirs(text, "DESKTOP", home), "/home/me/Schreibtisch");
  EXPECT_EQ(platform::xdg::parse_user_dirs(text, "DOWNLOAD", home), "/data/dl");
  EXPECT_EQ(platform::xdg::parse_user_dirs(text, "MUSIC", home), "/home/me");
  EXPECT_FALSE(platform::xdg::parse_user_dirs(text, "VIDEOS", home).has_value());
  EXPECT_FALSE(platform::xdg::parse_user_dirs(text, "PICTURES", home).has_value());
}

} // namespace desktop_entry_test
