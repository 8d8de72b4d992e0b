// The three readings of a package package request, side by side on the package requests where they
// differ.
#include <gtest/gtest.h>

#include "desktop/packages/package_spec.hpp"

namespace desktop::packages {
namespace {

TEST(PackageSpec, TheThreeSplittersDifferWhereAnAtStandsFirstOrLast) {
  struct Case {
    std::string_view spec;
    std::string_view split_name;
    std::optional<std::string_view> split_version;
    std::string_view spec_name;
    std::string_view filter_name;
  };
  const Case cases[] = {
      {"@x", "@x", std::nullopt, "", "@x"},
      {"a/b@", "a/b", std::nullopt, "a/b", "a/b@"},
      {"a@b@c", "a@b", "c", "a@b", "a@b"},
      {"x", "x", std::nullopt, "x", "x"},
      {"acme/tool@1.2.0", "acme/tool", "1.2.0", "acme/tool", "acme/tool"},
  };
  for (const Case& c : cases) {
    const PackageSpecParts parts = split_package_spec(c.spec);
    EXPECT_EQ(parts.name, c.split_name) << c.spec;
    EXPECT_EQ(parts.version, c.split_version) << c.spec;
    EXPECT_EQ(package_spec_name(c.spec), c.spec_name) << c.spec;
    EXPECT_EQ(package_filter_name(c.spec), c.filter_name) << c.spec;
  }
}

} // namespace
} // namespace desktop::packages
