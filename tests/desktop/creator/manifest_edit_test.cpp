// Editing a package's zel.toml: the bounds and the requirement they make, every failure leaving
// the file as it was, and the summary of what was written.
#include "desktop/creator/manifest.hpp"

#include "base/codec/json.hpp"
#include "fakes/command_call.hpp"
#include "fakes/files.hpp"
#include "fakes/test_folder.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

namespace desktop::creator {
namespace {

namespace fs = std::filesystem;

std::string manifest_with(std::string_view compat) {
  std::string text = "# my notes\n[package]\npath = \"ada/tool\"\nname = \"Tool\"\n"
                     "version = \"1.0.0\"\ndescription = \"Does things\"\n";
  if (!compat.empty())
    text += "\n[compat]\n" + std::string(compat) + "\n";
  return text;
}

class ManifestEditTest : public ::testing::Test {
protected:
  void write(std::string_view text) { std::ofstream(folder.path() / "zel.toml") << text; }
  std::string text() const { return fakes::read_file(folder.path() / "zel.toml"); }
  std::expected<PackageManifestInfo, AppError> update(ManifestEdits edits) {
    return update_package_manifest(folder.path(), edits);
  }
  static std::string summary(const std::expected<PackageManifestInfo, AppError>& info) {
    return info ? base::codec::write_compact(*info) : "error: " + info.error().message;
  }

  fakes::TestFolder folder{"bf-manifest-edit-"};
};

TEST(HoudiniBounds, ToAndFromARequirement) {
  struct Case {
    std::optional<std::string> min, max;
    std::optional<std::string> requirement;
  };
  const std::vector<Case> cases{
      {"20.5", "22", ">=20.5, <22"}, {"20.5", std::nullopt, ">=20.5"},
      {std::nullopt, "22", "<22"},   {std::nullopt, std::nullopt, std::nullopt},
      {"", "", std::nullopt},        {" 20", "", ">= 20"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(houdini_compat_from_bounds(c.min, c.max), c.requirement);

  using Bounds = std::pair<std::optional<std::string>, std::optional<std::string>>;
  EXPECT_EQ(houdini_bounds_from_requirement(">=20.5, <22"), Bounds("20.5", "22"));
  EXPECT_EQ(houdini_bounds_from_requirement("^21"), Bounds("21", std::nullopt));
  EXPECT_EQ(houdini_bounds_from_requirement("<22"), Bounds(std::nullopt, "22"));
  EXPECT_EQ(houdini_bounds_from_requirement("<=22 , >20"), Bounds("20", "22"));
}

TEST_F(ManifestEditTest, BoundsRebuildTheRequirement) {
  struct Case {
    const char* compat;
    std::optional<std::string> min, max;
    const char* written; // the [compat] line, or "" when the section goes
    const char* summary_bounds;
  };
  const std::vector<Case> cases{
      {R"(houdini = "^21")", std::nullopt, "23", R"(houdini = ">=21, <23")",
       R"("houdiniMin":"21","houdiniMax":"23")"},
      {R"(houdini = "^21")", std::nullopt, std::nullopt, R"(houdini = "^21")",
       R"("houdiniMin":"21","houdiniMax":null)"},
      {"", "20.5", std::nullopt, R"(houdini = ">=20.5")",
       R"("houdiniMin":"20.5","houdiniMax":null)"},
      {R"(houdini = ">=20, <22")", "", "", "", R"("houdiniMin":null,"houdiniMax":null)"},
      // An inclusive maximum stays inclusive while the maximum stays, also when it is resent.
      {R"(houdini = ">=20, <=22")", "20.5", std::nullopt, R"(houdini = ">=20.5, <=22")",
       R"("houdiniMin":"20.5","houdiniMax":"22")"},
      {R"(houdini = "<=22")", "20.5", "22", R"(houdini = ">=20.5, <=22")",
       R"("houdiniMin":"20.5","houdiniMax":"22")"},
      {R"(houdini = "<=22")", std::nullopt, "23", R"(houdini = "<23")",
       R"("houdiniMin":null,"houdiniMax":"23")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.compat);
    write(manifest_with(c.compat));
    const auto info = update({.houdini_min = c.min, .houdini_max = c.max});
    ASSERT_TRUE(info) << info.error().message;
    EXPECT_EQ(summary(info), std::string(R"({"path":"ada/tool","name":"Tool","version":"1.0.0",)"
                                         R"("description":"Does things",)") +
                                 c.summary_bounds + "}");
    const std::string written = text();
    if (std::string_view(c.written).empty())
      EXPECT_EQ(written.find("[compat]"), std::string::npos) << written;
    else
      EXPECT_NE(written.find(std::string("[compat]\n") + c.written + "\n"), std::string::npos)
          << written;
  }
}

TEST_F(ManifestEditTest, RewritesTheIdentityInTheCanonicalLayout) {
  write(manifest_with(R"(houdini = "^21")"));
  auto info = update({});
  ASSERT_TRUE(info) << info.error().message;
  EXPECT_EQ(text(), "[package]\npath = \"ada/tool\"\nname = \"Tool\"\nversion = \"1.0.0\"\n"
                    "description = \"Does things\"\n\n[compat]\nhoudini = \"^21\"\n")
      << "comments go, values stay";

  info = update({.package_path = "bob/other",
                 .name = " Other ",
                 .version = "2.0.0-beta",
                 .description = "   "});
  EXPECT_EQ(summary(info), R"({"path":"bob/other","name":" Other ","version":"2.0.0-beta",)"
                           R"("description":"   ","houdiniMin":"21","houdiniMax":null})");
  info = update({.description = ""});
  EXPECT_EQ(summary(info), R"({"path":"bob/other","name":" Other ","version":"2.0.0-beta",)"
                           R"("description":null,"houdiniMin":"21","houdiniMax":null})");
  EXPECT_EQ(text().find("description"), std::string::npos);
}

TEST_F(ManifestEditTest, AFailureLeavesTheFileAsItWas) {
  const std::string original = manifest_with(R"(houdini = "^21")");
  write(original);
  struct Case {
    ManifestEdits edits;
    ErrorCode code;
    std::string message;
  };
  const std::vector<Case> cases{
      {{.package_path = "Foo/bar", .houdini_min = "abc"},
       ErrorCode::ValidationError,
       "Invalid package path 'Foo/bar': 'Foo' in package path 'Foo/bar' must be lowercase ASCII "
       "alphanumeric or hyphens, with no leading or trailing hyphen"},
      {{.package_path = ""},
       ErrorCode::ValidationError,
       "Invalid package path '': package path cannot be empty"},
      {{.name = "New", .houdini_min = "abc"},
       ErrorCode::ValidationError,
       "Invalid Houdini range '>=abc': invalid houdini version requirement: >=abc"},
  };
  for (const Case& c : cases) {
    const auto info = update(c.edits);
    ASSERT_FALSE(info);
    EXPECT_EQ(info.error().code, c.code);
    EXPECT_EQ(info.error().message, c.message);
    EXPECT_EQ(text(), original);
  }

  write("[package\n");
  const auto broken = update({.name = "x"});
  ASSERT_FALSE(broken);
  EXPECT_EQ(broken.error().code, ErrorCode::PackageError);
  EXPECT_TRUE(broken.error().message.starts_with("Failed to parse zel.toml: "));
  EXPECT_EQ(text(), "[package\n");

  fs::remove(folder.path() / "zel.toml");
  EXPECT_EQ(update({}).error().message, "No zel.toml found at " + folder.path().string());
  EXPECT_FALSE(fs::exists(folder.path() / "zel.toml"));
}

TEST_F(ManifestEditTest, TheCommandReadsItsOptionalArguments) {
  write(manifest_with(""));
  const std::string path = base::codec::write_compact(folder.path().string());
  const auto answer = fakes::call_command(
      "zel_update_package_manifest",
      R"({"path":)" + path + R"(,"version":"1.1.0","houdiniMax":"22","name":null})");
  ASSERT_TRUE(answer);
  EXPECT_TRUE(answer->ok) << answer->json;
  EXPECT_EQ(answer->json, R"({"path":"ada/tool","name":"Tool","version":"1.1.0",)"
                          R"("description":"Does things","houdiniMin":null,"houdiniMax":"22"})");
  const auto read = fakes::call_command("zel_read_package_manifest", R"({"path":)" + path + "}");
  ASSERT_TRUE(read);
  EXPECT_EQ(read->json, answer->json);
}

// A manifest kept private, or kept elsewhere behind a link, stays so when the window edits it;
// a link that leads nowhere fails and changes nothing.
TEST_F(ManifestEditTest, TheCommandKeepsTheFilesModeAndItsLink) {
  const fs::path file = folder.path() / "zel.toml";
  const fs::path shared = folder.path() / "shared";
  const std::string path = base::codec::write_compact(folder.path().string());
  const auto edit = [&] {
    return fakes::call_command("zel_update_package_manifest",
                               R"({"path":)" + path + R"(,"version":"1.1.0"})");
  };
  const mode_t old_mask = ::umask(022);

  write(manifest_with(""));
  fs::permissions(file, static_cast<fs::perms>(0640));
  auto answer = edit();
  ASSERT_TRUE(answer && answer->ok) << (answer ? answer->json : "no answer");
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, static_cast<fs::perms>(0640));
  EXPECT_NE(text().find("version = \"1.1.0\""), std::string::npos);

  fs::remove(file);
  fs::create_directories(shared);
  std::ofstream(shared / "zel.toml") << manifest_with("");
  fs::create_symlink("shared/zel.toml", file);
  answer = edit();
  ASSERT_TRUE(answer && answer->ok) << (answer ? answer->json : "no answer");
  EXPECT_TRUE(fs::is_symlink(file));
  EXPECT_NE(fakes::read_file(shared / "zel.toml").find("version = \"1.1.0\""), std::string::npos);
  EXPECT_EQ(fakes::names_in(shared), std::vector<std::string>{"zel.toml"});
  ::umask(old_mask);

  const struct {
    const char* name;
    const char* to;
    std::string json;
  } broken[] = {
      {"dangling", "shared/gone.toml",
       R"({"code":"validation_error","message":"No zel.toml found at )" + folder.path().string() +
           R"("})"},
      {"a loop", "zel.toml",
       R"({"code":"filesystem_error","message":"Failed to read zel.toml: Too many levels of )"
       R"(symbolic links"})"},
  };
  for (const auto& c : broken) {
    fs::remove(file);
    fs::create_symlink(c.to, file);
    answer = edit();
    ASSERT_TRUE(answer) << c.name;
    EXPECT_FALSE(answer->ok) << c.name;
    EXPECT_EQ(answer->json, c.json) << c.name;
    EXPECT_EQ(fs::read_symlink(file), c.to) << c.name;
    EXPECT_EQ(fakes::names_in(shared), std::vector<std::string>{"zel.toml"}) << c.name;
  }
}

} // namespace
} // namespace desktop::creator
