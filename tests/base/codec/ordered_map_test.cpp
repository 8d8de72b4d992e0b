#include "base/codec/ordered_map.hpp"

#include <gtest/gtest.h>

#include <string>

namespace base::codec {
namespace {

// Filled past the size where lookups switch to the hash index, the map must behave exactly as
// below it: order of insertion, replacement in place, lookups of every key.
TEST(OrderedMapTest, KeepsInsertionOrderAndFindsEveryKeyOnBothSidesOfTheIndex) {
  for (const int count : {3, 15, 16, 17, 200}) {
    OrderedMap<int> map;
    for (int i = count - 1; i >= 0; --i)
      map.insert_or_assign("k" + std::to_string(i), i);
    map.insert_or_assign("k0", -1); // replaced where it stands
    ASSERT_EQ(map.size(), static_cast<std::size_t>(count));
    EXPECT_EQ(map[0].first, "k" + std::to_string(count - 1)) << count;
    EXPECT_EQ(map[count - 1].first, "k0") << count;
    EXPECT_EQ(map[count - 1].second, -1) << count;
    for (int i = 1; i < count; ++i) {
      const int* found = map.find("k" + std::to_string(i));
      ASSERT_NE(found, nullptr) << count << " " << i;
      EXPECT_EQ(*found, i);
    }
    EXPECT_EQ(map.find("absent"), nullptr);
    EXPECT_EQ(map.find(""), nullptr);

    const OrderedMap<int> copy = map;
    EXPECT_EQ(copy, map);
    EXPECT_EQ(*copy.find("k0"), -1);

    map.clear();
    EXPECT_TRUE(map.empty());
    EXPECT_EQ(map.find("k1"), nullptr);
    map.insert_or_assign("k1", 7);
    EXPECT_EQ(*map.find("k1"), 7);
    EXPECT_NE(copy, map);
  }
}

TEST(OrderedMapTest, EqualityFollowsOrderNotJustContent) {
  const OrderedMap<int> ab{{"a", 1}, {"b", 2}};
  const OrderedMap<int> ba{{"b", 2}, {"a", 1}};
  EXPECT_NE(ab, ba);
  EXPECT_EQ(ab, (OrderedMap<int>{{"a", 1}, {"b", 2}}));
}

} // namespace
} // namespace base::codec
