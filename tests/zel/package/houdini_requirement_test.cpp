#include "zel/package/houdini_requirement.hpp"

#include <gtest/gtest.h>

namespace zel::package {
namespace {

TEST(HoudiniRequirementTest, CompilesToHoudiniExpressions) {
  const std::pair<std::string, std::string> cases[] = {
      {"^21", "houdini_version >= '21' and houdini_version < '22'"},
      {"21", "houdini_version >= '21' and houdini_version < '22'"},
      {"  ^ 021  ", "houdini_version >= '21' and houdini_version < '22'"},
      {"^20.5", "houdini_version >= '20.5' and houdini_version < '21'"},
      {"^0.5", "houdini_version >= '0.5' and houdini_version < '0.6'"},
      {"^0.0.3", "houdini_version >= '0.0.3' and houdini_version < '0.0.4'"},
      {"^+1.2", "houdini_version >= '1.2' and houdini_version < '2'"},
      {"~21", "houdini_version >= '21' and houdini_version < '22'"},
      {"~20.5", "houdini_version >= '20.5' and houdini_version < '20.6'"},
      {"~20.5.300", "houdini_version >= '20.5.300' and houdini_version < '20.6'"},
      {">=20.5", "houdini_version >= '20.5'"},
      {">= 020.5", "houdini_version >= '020.5'"},
      {"<=+21", "houdini_version <= '+21'"},
      {"==21.0", "houdini_version == '21.0'"},
      {"=20.5.123", "houdini_version == '20.5.123'"},
      {">=20.5,<22", "(houdini_version >= '20.5' and houdini_version < '22')"},
      {">= 20.5 , < 22", "(houdini_version >= '20.5' and houdini_version < '22')"},
      {"^20, <20.5",
       "(houdini_version >= '20' and houdini_version < '21' and houdini_version < '20.5')"},
      {"\u00a0^21\u3000", "houdini_version >= '21' and houdini_version < '22'"},
  };
  for (const auto& [requirement, expression] : cases) {
    auto compiled = compile_houdini_requirement(requirement);
    ASSERT_TRUE(compiled) << requirement;
    EXPECT_EQ(*compiled, expression) << requirement;
  }
}

TEST(HoudiniRequirementTest, RefusesWithTheTextAsWritten) {
  const std::string bad[] = {
      "",
      "   ",
      ">=20.5,",
      ",21",
      "21,,22",
      "*",
      "!=20",
      ">=20.x",
      "^1.2.3.4",
      "^-1",
      ">=",
      "^",
      "=>21",
      "latest",
      "21..5",
      "++21",
      "18446744073709551616",  // a component beyond 64 bits
      "^18446744073709551615", // whose upper bound would not fit
  };
  for (const auto& text : bad) {
    auto compiled = compile_houdini_requirement(text);
    ASSERT_FALSE(compiled) << text;
    EXPECT_EQ(compiled.error(), (ConditionError{ConditionError::Kind::InvalidHoudiniReq, text}));
    EXPECT_EQ(fmt_condition_error(compiled.error()),
              "invalid houdini version requirement: " + text);
  }
  EXPECT_EQ(fmt_condition_error({ConditionError::Kind::InvalidPython, "3.x"}),
            "invalid python identifier: 3.x");
  EXPECT_TRUE(compile_houdini_requirement(">=18446744073709551615"));
}

TEST(HoudiniRequirementTest, RangeKeepsItsTextAndCompilesAgain) {
  auto range = parse_houdini_range(" ^21");
  ASSERT_TRUE(range);
  EXPECT_EQ(range->text(), " ^21");
  EXPECT_EQ(compile_validated_houdini_requirement(*range),
            "houdini_version >= '21' and houdini_version < '22'");
  EXPECT_FALSE(parse_houdini_range("21.x"));
}

TEST(HoudiniRequirementTest, LowerBound) {
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"^21", "21"},
      {">=20.5,<22", "20.5"},
      {">= 20.5, < 22", "20.5"},
      {"~21.5", "21.5"},
      {">21", "21"},
      {"==21.0", "21.0"},
      // An exact requirement admits just that version, which is its lower bound.
      {"=21.0", "21.0"},
      {"= 21", "21"},
      {"<22", std::nullopt},
      {"<=22", std::nullopt},
      {"<22, >=21", "21"},
      {",,>=21", "21"},
      {"!=21", std::nullopt},
      {"21.0.1.5", std::nullopt},
      {"21..5", std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"^", std::nullopt},
      {"020.5", "020.5"},
      {"+21", "+21"},
  };
  for (const auto& [requirement, bound] : cases) {
    EXPECT_EQ(houdini_req_lower_bound(requirement), bound) << requirement;
  }
}

} // namespace
} // namespace zel::package
