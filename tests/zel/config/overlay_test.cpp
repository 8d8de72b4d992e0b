#include "zel/config/overlay.hpp"

#include <gtest/gtest.h>

namespace zel::config {
namespace {

namespace fs = std::filesystem;

ConfigOverlay read(std::string_view text) {
  auto overlay = parse_config_overlay(text, "config.toml");
  EXPECT_TRUE(overlay) << text << "\n" << overlay.error().toml_error;
  return overlay ? *overlay : ConfigOverlay{};
}

TEST(ConfigOverlayTest, EmptyAndUnknownContentSetsNothing) {
  EXPECT_EQ(read(""), ConfigOverlay{});
  EXPECT_EQ(read("colour = 'red'\n[extra]\nx = [1, {y = 2}]\n[[more]]\nz = 1979-05-27\n"),
            ConfigOverlay{});
}

TEST(ConfigOverlayTest, PresentSectionsWithoutKeysAreSetAndEmpty) {
  auto overlay = read("registries = []\n[install]\n[signing]\n");
  EXPECT_EQ(overlay.install, InstallOverlay{});
  EXPECT_EQ(overlay.signing, SigningOverlay{});
  ASSERT_TRUE(overlay.registries);
  EXPECT_TRUE(overlay.registries->empty());
  EXPECT_FALSE(overlay.storage);
  EXPECT_FALSE(overlay.projects);
}

TEST(ConfigOverlayTest, ReadsEverySectionSkippingUnknownKeysAtEveryLevel) {
  auto overlay = read(R"(
unknown = true
install = { path = "p ", parallel_downloads = 0x10, extra = 1 }
storage.home_dir = 'C:\Users\me\.zel'
storage.cache_dir = "~/cache"
storage.odd = []
[projects]
explicit_paths = ["a", 'b']
search_roots = []
max_search_depth = 18446744073709551615
ignore_patterns = [""]
[[registries]]
name = ""
url = "not a url"
type = "git"
note = "skipped"
[[registries]]
name = "b"
url = "u"
type = { api = {} }
[signing]
key_path = "rel/key"
)");
  EXPECT_EQ(overlay.install, (InstallOverlay{"p ", 16}));
  EXPECT_EQ(overlay.storage,
            (StorageOverlay{fs::path("C:\\Users\\me\\.zel"), fs::path("~/cache"), {}, {}}));
  EXPECT_EQ(overlay.projects,
            (ProjectsOverlay{std::vector<fs::path>{"a", "b"}, std::vector<fs::path>{},
                             18446744073709551615ull, std::vector<std::string>{""}}));
  EXPECT_EQ(overlay.registries, (std::vector<RegistrySourceConfig>{
                                    {"", "not a url", RegistryType::Git},
                                    {"b", "u", RegistryType::Api},
                                }));
  EXPECT_EQ(overlay.signing, SigningOverlay{fs::path("rel/key")});
}

TEST(ConfigOverlayTest, PositionalFormsAndOddShapesThatRead) {
  auto overlay =
      read("install = ['p', 4, 'ignored']\nsigning = ['k']\n"
           "registries = [['n', 'u', 'git'], { name = 'm', url = 'v', type = { git = [] } }]\n"
           "storage = 1979-05-27T07:32:00Z\n");
  EXPECT_EQ(overlay.install, (InstallOverlay{"p", 4}));
  EXPECT_EQ(overlay.signing, SigningOverlay{fs::path("k")});
  EXPECT_EQ(overlay.storage, StorageOverlay{}); // a date-time reads as a table of no keys
  EXPECT_EQ(overlay.registries, (std::vector<RegistrySourceConfig>{
                                    {"n", "u", RegistryType::Git},
                                    {"m", "v", RegistryType::Git},
                                }));
}

TEST(ConfigOverlayTest, ShapeErrorsNameTheValueAndItsKeys) {
  const struct {
    std::string_view text;
    std::string_view error;
  } cases[] = {
      // registries
      {"[registries]\nname = 'a'\n", "invalid type: map, expected a sequence\nin `registries`\n"},
      {"[[registries]]\nname = 'a'\nurl = 'b'\n", "missing field `type`\nin `registries`\n"},
      {"[[registries]]\ntype = 'api'\n", "missing field `name`\nin `registries`\n"},
      {"[[registries]]\nname = 'a'\nurl = 'b'\ntype = 'Git'\n",
       "unknown variant `Git`, expected `api` or `git`\nin `registries.type`\n"},
      {"registries = [{ name = 'a', url = 'b', type = {} }]\n",
       "wanted exactly 1 element, found 0 elements\nin `registries.type`\n"},
      {"registries = [{ name = 'a', url = 'b', type = { api = {}, git = {} } }]\n",
       "wanted exactly 1 element, more than 1 element\nin `registries.type`\n"},
      {"registries = [{ name = 'a', url = 'b', type = 1 }]\n",
       "wanted string or table\nin `registries.type`\n"},
      {"registries = [['a', 'b']]\n",
       "invalid length 2, expected struct RegistrySourceConfig with 3 elements\nin `registries`\n"},
      {"registries = ['a']\n",
       "invalid type: string \"a\", expected struct RegistrySourceConfig\nin `registries`\n"},
      // counts
      {"install.parallel_downloads = -1\n",
       "invalid value: integer `-1`, expected usize\nin `install.parallel_downloads`\n"},
      {"install.parallel_downloads = 8.0\n",
       "invalid type: floating point `8.0`, expected usize\nin `install.parallel_downloads`\n"},
      {"install.parallel_downloads = '8'\n",
       "invalid type: string \"8\", expected usize\nin `install.parallel_downloads`\n"},
      {"projects.max_search_depth = 18446744073709551616\n",
       "invalid type: integer `18446744073709551616` as i128, expected usize\n"
       "in `projects.max_search_depth`\n"},
      {"projects.max_search_depth = 170141183460469231731687303715884105728\n",
       "invalid type: integer `170141183460469231731687303715884105728` as u128, expected usize\n"
       "in `projects.max_search_depth`\n"},
      // records in the wrong form
      {"install = ['p']\n",
       "invalid length 1, expected struct InstallOverlay with 2 elements\nin `install`\n"},
      {"install = ['p', -1]\n", "invalid value: integer `-1`, expected usize\nin `install`\n"},
      {"signing = []\n",
       "invalid length 0, expected struct SigningOverlay with 1 element\nin `signing`\n"},
      {"storage = 'x'\n",
       "invalid type: string \"x\", expected struct StorageOverlay\nin `storage`\n"},
      {"projects = true\n",
       "invalid type: boolean `true`, expected struct ProjectsOverlay\nin `projects`\n"},
      // strings, paths and lists
      {"install.path = 1\n", "invalid type: integer `1`, expected a string\nin `install.path`\n"},
      {"storage.home_dir = 1.5\n",
       "invalid type: floating point `1.5`, expected path string\nin `storage.home_dir`\n"},
      {"projects.search_roots = ['a', 2]\n",
       "invalid type: integer `2`, expected path string\nin `projects.search_roots`\n"},
      {"projects.explicit_paths = 'a'\n",
       "invalid type: string \"a\", expected a sequence\nin `projects.explicit_paths`\n"},
      {"projects.ignore_patterns = [true]\n",
       "invalid type: boolean `true`, expected a string\nin `projects.ignore_patterns`\n"},
      // the first key in byte order wins, whatever the document order
      {"storage = 1\ninstall = 2\n",
       "invalid type: integer `2`, expected struct InstallOverlay\nin `install`\n"},
      // numbers no reader can hold fail even where nothing reads them
      {"zzz = 340282366920938463463374607431768211456\n", "integer number overflowed\nin `zzz`\n"},
      {"[extra]\nlist = [1, 1e400]\n", "floating-point number overflowed\nin `extra.list`\n"},
      {"install.parallel_downloads = 340282366920938463463374607431768211456\n",
       "integer number overflowed\nin `install.parallel_downloads`\n"},
  };
  for (const auto& c : cases) {
    auto overlay = parse_config_overlay(c.text, "/p/config.toml");
    ASSERT_FALSE(overlay) << c.text;
    EXPECT_EQ(overlay.error().kind, base::toml::TomlFileError::Kind::Parse);
    EXPECT_EQ(overlay.error().message(), "Failed to parse TOML file: /p/config.toml");
    EXPECT_EQ(overlay.error().toml_error, c.error) << c.text;
  }
}

TEST(ConfigOverlayTest, SyntaxErrorsKeepTheirPosition) {
  for (std::string_view text : {"[install]\npath = 'a'\npath = 'b'\n", "[install]\npath = \n"}) {
    auto overlay = parse_config_overlay(text, "c.toml");
    ASSERT_FALSE(overlay) << text;
    EXPECT_EQ(overlay.error().kind, base::toml::TomlFileError::Kind::Parse);
    EXPECT_TRUE(overlay.error().toml_error.starts_with("TOML parse error at line "))
        << overlay.error().toml_error;
  }
  // A header of 20,000 parts is refused by depth, at its place, instead of ending the program.
  std::string key = "a";
  for (int i = 1; i < 20'000; ++i)
    key += ".a";
  auto deep = parse_config_overlay("[" + key + "]\n", "c.toml");
  ASSERT_FALSE(deep);
  EXPECT_TRUE(deep.error().toml_error.starts_with("TOML parse error at line 1, column "));
  EXPECT_TRUE(deep.error().toml_error.ends_with("document nested deeper than 128 levels\n"));
}

} // namespace
} // namespace zel::config
