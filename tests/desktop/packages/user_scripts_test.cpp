// The scripts a package shows the user: hooks ("bf_" byte for byte) left out, the plain form and
// unlabelled tables left out, each command chosen for this host, in the table's order.
#include <gtest/gtest.h>

#include "desktop/packages/user_scripts.hpp"
#include "platform/host.hpp"
#include "zel/package/manifest.hpp"

namespace desktop::packages {
namespace {

std::vector<ScriptEntry> scripts_of(std::string_view table) {
  const std::string text =
      "[package]\npath = 'acme/rig'\nname = 'Rig'\nversion = '1.0'\n[scripts]\n" +
      std::string(table);
  auto manifest = zel::package::read_manifest_text(text);
  EXPECT_TRUE(manifest) << manifest.error().message;
  return manifest ? user_scripts(manifest->scripts) : std::vector<ScriptEntry>{};
}

std::vector<std::string> names(const std::vector<ScriptEntry>& entries) {
  std::vector<std::string> out;
  for (const auto& entry : entries)
    out.push_back(entry.name);
  return out;
}

TEST(UserScripts, HooksArePrefixedBfUnderscoreExactly) {
  const auto entries = scripts_of("bf_prepare = { cmd = 'p', label = 'P' }\n"
                                  "bf = { cmd = 'b', label = 'B' }\n"
                                  "BF_x = { cmd = 'x', label = 'X' }\n"
                                  "bf_ = { cmd = 'u', label = 'U' }\n");
  EXPECT_EQ(names(entries), (std::vector<std::string>{"BF_x", "bf"}));
}

TEST(UserScripts, OnlyLabelledTablesWithACommandForThisHostAreListed) {
  const auto entries = scripts_of(
      "plain = 'echo plain'\n"
      "unlabelled = { cmd = 'echo u' }\n"
      "build = { cmd = 'make', label = 'Build', description = 'Compiles it' }\n"
      "here = { cmd = [{ when = { os = 'linux' }, set = 'sh l.sh' },"
      " { when = { os = 'windows' }, set = 'w.bat' }], label = 'Here' }\n"
      "elsewhere = { cmd = [{ when = { os = 'macos' }, set = 'm.sh' }], label = 'Mac' }\n");
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].name, "build");
  EXPECT_EQ(entries[0].command, "make");
  EXPECT_EQ(entries[0].label, "Build");
  EXPECT_EQ(entries[0].description, "Compiles it");
  EXPECT_EQ(entries[1].name, "here");
  EXPECT_EQ(entries[1].command,
            platform::host().os == platform::OsFamily::Windows ? "w.bat" : "sh l.sh");
  EXPECT_EQ(entries[1].description, std::nullopt);
}

} // namespace
} // namespace desktop::packages
