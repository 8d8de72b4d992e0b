// The installed version a run keeps for a package the registries cannot be asked about: the one
// the folder's last manifest named, else the newest that suits the project's Houdini, and when
// none does, why.
#include "desktop/projects/installed_versions.hpp"

#include "zel/core/store/storage.hpp"
#include "zel/package/manifest.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace desktop::projects {
namespace {

struct Installed {
  std::string path;
  std::string version;
  std::string compat = ""; // the [compat] houdini requirement, when any
  bool dev = false;
};

std::vector<zel::core::InstalledPackage> store_of(const std::vector<Installed>& packages) {
  std::vector<zel::core::InstalledPackage> out;
  for (const auto& p : packages) {
    std::string text =
        "[package]\npath = '" + p.path + "'\nname = 'n'\nversion = '" + p.version + "'\n";
    if (!p.compat.empty())
      text += "[compat]\nhoudini = '" + p.compat + "'\n";
    auto manifest = zel::package::read_manifest_text(text);
    EXPECT_TRUE(manifest.has_value()) << text;
    out.push_back({p.version, std::move(*manifest), "/store/" + p.version, p.dev});
  }
  return out;
}

TEST(ChooseInstalledVersion, TheLastManifestsVersionFirstThenTheNewestThatSuitsHoudini) {
  struct Case {
    const char* what;
    std::vector<Installed> installed;
    std::optional<std::string> last_named;
    InstalledChoice expected;
  };
  const std::string tool = "acme/tool";
  const std::vector<Case> cases{
      {"the last manifest names an installed version: kept though newer ones are there",
       {{tool, "1.2.0"}, {tool, "1.0.0"}, {tool, "1.1.0"}},
       "1.0.0",
       "1.0.0"},
      {"never prepared: the newest by version order, not by text",
       {{tool, "1.9.0"}, {tool, "1.10.0"}, {tool, "1.10.0-rc.1"}},
       std::nullopt,
       "1.10.0"},
      {"the last manifest's version is gone from the store",
       {{tool, "0.9.0"}, {tool, "0.8.0"}},
       "1.0.0",
       "0.9.0"},
      {"the newest asks for another Houdini: the newest that suits",
       {{tool, "3.0.0", ">=21"}, {tool, "2.0.0", ">=20.5, <22"}, {tool, "1.0.0"}},
       std::nullopt,
       "2.0.0"},
      {"the last manifest's version no longer suits the project's Houdini",
       {{tool, "2.0.0", "^19"}, {tool, "1.0.0"}},
       "2.0.0",
       "1.0.0"},
      {"another package's versions, and a developer install, are not this package's",
       {{"other/tool", "5.0.0"}, {tool, "4.0.0", "", true}, {tool, "1.0.0"}},
       std::nullopt,
       "1.0.0"},
      {"the slug alone names the package as well", {{tool, "1.0.0"}}, std::nullopt, "1.0.0"},
      {"a version that is no semantic version comes after those that are",
       {{tool, "nightly"}, {tool, "0.1.0"}},
       std::nullopt,
       "0.1.0"},
      {"nothing installed",
       {{"other/tool", "1.0.0"}},
       std::nullopt,
       std::unexpected(std::string("no version of it is installed on this computer"))},
      {"one installed, for another Houdini",
       {{tool, "2.0.0", ">=21"}},
       "2.0.0",
       std::unexpected(std::string("the installed 2.0.0 does not suit Houdini 20.5.410"))},
      {"several installed, none for this Houdini",
       {{tool, "2.0.0", ">=21"}, {tool, "1.0.0", "<20"}},
       std::nullopt,
       std::unexpected(std::string("the installed 2.0.0, 1.0.0 do not suit Houdini 20.5.410"))},
  };
  for (const auto& c : cases) {
    const auto installed = store_of(c.installed);
    const std::string name = std::string(c.what).starts_with("the slug") ? "tool" : tool;
    const auto last = c.last_named ? std::optional<std::string_view>(*c.last_named) : std::nullopt;
    EXPECT_EQ(choose_installed_version(installed, name, last, "20.5.410"), c.expected) << c.what;
  }
}

} // namespace
} // namespace desktop::projects
