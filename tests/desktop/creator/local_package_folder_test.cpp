// A local package folder as the creator tools see it, and the scaffold of a new package.
#include "desktop/creator/local_package_folder.hpp"

#include "base/codec/json.hpp"
#include "fakes/files.hpp"
#include "fakes/test_folder.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace desktop::creator {
namespace {

namespace fs = std::filesystem;

std::string info_text(const std::expected<LocalPackageInfo, AppError>& info) {
  return info ? base::codec::write_compact(*info) : "error: " + info.error().message;
}

class LocalPackageTest : public ::testing::Test {
protected:
  std::string path(const std::string& name) const { return (folder.path() / name).string(); }
  fakes::TestFolder folder{"bf-local-package-"};
};

TEST_F(LocalPackageTest, ValidatesAFolderWithOrWithoutAManifest) {
  fs::create_directories(path("tool"));
  EXPECT_EQ(info_text(validate_local_package(path("tool"))),
            R"({"name":"tool","identifier":"","version":"","description":null,"path":")" +
                path("tool") + R"(","hasManifest":false})");
  std::ofstream(path("tool/zel.toml"))
      << "[package]\npath = \"acme/tool\"\nname = \"Tool\"\nversion = \"1.0.0\"\n";
  EXPECT_EQ(
      info_text(validate_local_package(path("tool"))),
      R"({"name":"Tool","identifier":"acme/tool","version":"1.0.0","description":null,"path":")" +
          path("tool") + R"(","hasManifest":true})");
  std::ofstream(path("tool/zel.toml")) << "[package\n";
  EXPECT_TRUE(info_text(validate_local_package(path("tool")))
                  .starts_with("error: Failed to parse zel.toml: "));
  EXPECT_EQ(info_text(validate_local_package(path("gone"))),
            "error: Path does not exist: " + path("gone"));
  EXPECT_EQ(info_text(validate_local_package(path("tool/zel.toml"))),
            "error: Path is not a directory: " + path("tool/zel.toml"));
}

TEST_F(LocalPackageTest, ScaffoldsANewPackage) {
  auto bare = init_local_package(
      {path("bare"), "acme/bare", "Bare", std::nullopt, std::nullopt, "20.5", "22", true});
  EXPECT_EQ(info_text(bare),
            R"({"name":"Bare","identifier":"acme/bare","version":"0.1.0","description":null,)"
            R"("path":")" +
                path("bare") + R"(","hasManifest":true})");
  EXPECT_NE(fakes::read_file(path("bare/zel.toml")).find("houdini = \">=20.5, <22\""),
            std::string::npos);
  EXPECT_EQ(std::distance(fs::directory_iterator(path("bare")), fs::directory_iterator()), 1);

  fs::create_directories(path("full"));
  std::ofstream(path("full/README.md")) << "mine";
  auto full = init_local_package({path("full"), "acme/full", "Full", "Does it all", "2.0.0",
                                  std::nullopt, std::nullopt, std::nullopt});
  ASSERT_TRUE(full) << full.error().message;
  EXPECT_EQ(fakes::read_file(path("full/README.md")), "mine") << "an existing file is kept";
  for (const char* made : {"zel.toml", "package.json", ".gitignore", "python/__init__.py",
                           "otls/.gitkeep", "tests/.gitkeep"})
    EXPECT_TRUE(fs::exists(path("full") + "/" + made)) << made;
  EXPECT_NE(fakes::read_file(path("full/zel.toml")).find("houdini = \"^21\""), std::string::npos);

  EXPECT_EQ(info_text(init_local_package({path("full"), "acme/full", "Again", std::nullopt,
                                          std::nullopt, std::nullopt, std::nullopt, true})),
            "error: A zel.toml already exists at " + path("full"));
  EXPECT_EQ(info_text(init_local_package({path("bad"), "Acme/x", "X", std::nullopt, std::nullopt,
                                          std::nullopt, std::nullopt, true})),
            "error: Invalid package path 'Acme/x': 'Acme' in package path 'Acme/x' must be "
            "lowercase ASCII alphanumeric or hyphens, with no leading or trailing hyphen");
  EXPECT_EQ(info_text(init_local_package(
                {path("bad"), "acme/x", "X", std::nullopt, std::nullopt, "x", std::nullopt, true})),
            "error: Invalid Houdini range '>=x': invalid houdini version requirement: >=x");
  EXPECT_FALSE(fs::exists(path("bad")));
}

} // namespace
} // namespace desktop::creator
