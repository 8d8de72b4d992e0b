#include "zel/package/package_path.hpp"

#include <gtest/gtest.h>

namespace zel::package {
namespace {

using Kind = PackagePathError::Kind;

struct BadCase {
  std::string input;
  Kind kind;
  std::string segment;
  std::string message;
};

TEST(PackagePathTest, RejectsWithTheFirstFailingRule) {
  const BadCase cases[] = {
      {"", Kind::Empty, "", "package path cannot be empty"},
      {"acme", Kind::BadForm, "",
       "package path 'acme' must be in 'creator/slug' form (one '/' separator)"},
      // The form is judged before any segment.
      {"a/b/c", Kind::BadForm, "",
       "package path 'a/b/c' must be in 'creator/slug' form (one '/' separator)"},
      {"/a/b", Kind::BadForm, "",
       "package path '/a/b' must be in 'creator/slug' form (one '/' separator)"},
      {"/rig", Kind::BadSegment, "",
       "'' in package path '/rig' must be lowercase ASCII alphanumeric or hyphens, with no "
       "leading or trailing hyphen"},
      {"acme/", Kind::BadSegment, "", ""},
      {"-acme/rig", Kind::BadSegment, "-acme", ""},
      {"acme-/rig", Kind::BadSegment, "acme-", ""},
      {"acme/rig-", Kind::BadSegment, "rig-", ""},
      // The creator is judged first, so only it is named.
      {"Acme/Rig", Kind::BadSegment, "Acme",
       "'Acme' in package path 'Acme/Rig' must be lowercase ASCII alphanumeric or hyphens, "
       "with no leading or trailing hyphen"},
      {"acme/rig_tools", Kind::BadSegment, "rig_tools", ""},
      {"acme/rig.tools", Kind::BadSegment, "rig.tools", ""},
      {" acme/rig", Kind::BadSegment, " acme", ""},
      {"acme/r\xC3\xA9g", Kind::BadSegment, "r\xC3\xA9g", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    auto parsed = parse_package_path(c.input);
    ASSERT_FALSE(parsed.has_value());
    EXPECT_EQ(parsed.error().kind, c.kind);
    EXPECT_EQ(parsed.error().segment, c.segment);
    if (c.kind != Kind::Empty) {
      EXPECT_EQ(parsed.error().path, c.input);
    }
    if (!c.message.empty()) {
      EXPECT_EQ(parsed.error().message(), c.message);
    }
  }
}

TEST(PackagePathTest, AcceptsValidPathsAndHandsOutTheirParts) {
  for (std::string input : {"a--b/0", "0/9", "acme/rig-tools"}) {
    SCOPED_TRACE(input);
    auto parsed = parse_package_path(input);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->text(), input);
  }
  auto path = parse_package_path("acme/rig-tools").value();
  EXPECT_EQ(path.slash(), 4u);
  EXPECT_EQ(package_path_creator(path), "acme");
  EXPECT_EQ(package_path_slug(path), "rig-tools");
  EXPECT_EQ(package_path_dotted(path), "acme.rig-tools");
  EXPECT_EQ(package_path_from_dotted(package_path_dotted(path)), path);
}

TEST(PackagePathTest, SegmentRule) {
  EXPECT_TRUE(is_valid_path_segment("a"));
  EXPECT_TRUE(is_valid_path_segment("9-x"));
  EXPECT_FALSE(is_valid_path_segment(""));
  EXPECT_FALSE(is_valid_path_segment("-"));
  EXPECT_FALSE(is_valid_path_segment("a-"));
  EXPECT_FALSE(is_valid_path_segment("aB"));
}

TEST(PackagePathTest, FromDotted) {
  auto path = package_path_from_dotted("acme.rig");
  ASSERT_TRUE(path.has_value());
  EXPECT_EQ(path->text(), "acme/rig");
  for (std::string_view none : {"acme", "acme.rig.tools", "Acme.rig", ".rig", "acme/x.rig"}) {
    SCOPED_TRACE(none);
    EXPECT_FALSE(package_path_from_dotted(none).has_value());
  }
}

} // namespace
} // namespace zel::package
