// The re-homing rule of the main window's remembered placement, case by case, and the record's
// stored form.
#include <gtest/gtest.h>

#include "base/codec/json.hpp"
#include "desktop/window/saved_placement.hpp"

namespace desktop::window {
namespace {

using Monitors = std::vector<MonitorDescriptor>;

const SavedPlacement kSaved{"DP-1", {1920, 0, 2560, 1440}, {2100, 120, 1400, 900}};
const Rect kLaptop{0, 0, 1920, 1080};

struct Case {
  const char* what;
  SavedPlacement saved;
  Monitors monitors;
  Rect current;
  std::optional<WindowPosition> expected;
};

TEST(ComputeRehomePosition, FollowsTheRememberedMonitor) {
  const SavedPlacement unnamed{std::nullopt, kSaved.monitor, kSaved.window};
  const SavedPlacement wide{"DP-1", {1920, 0, 2560, 1440}, {100, 0, 3000, 900}};
  const SavedPlacement left_of_origin{"DP-1", {1920, 0, 2560, 1440}, {-1500, -200, 1400, 900}};
  const std::vector<Case> cases{
      {"same monitor, window already there",
       kSaved,
       {{"eDP-1", kLaptop}, {"DP-1", kSaved.monitor}},
       kSaved.window,
       std::nullopt},
      {"same monitor, window elsewhere",
       kSaved,
       {{"eDP-1", kLaptop}, {"DP-1", kSaved.monitor}},
       {10, 10, 1400, 900},
       WindowPosition{2100, 120}},
      {"renamed monitor found by bounds",
       kSaved,
       {{"eDP-1", kLaptop}, {"HDMI-2", kSaved.monitor}},
       {10, 10, 1400, 900},
       WindowPosition{2100, 120}},
      {"monitor moved left keeps its offset",
       kSaved,
       {{"eDP-1", kLaptop}, {"DP-1", {-2560, 0, 2560, 1440}}},
       {10, 10, 1400, 900},
       WindowPosition{-2380, 120}},
      {"moved monitor, window already on it",
       kSaved,
       {{"eDP-1", kLaptop}, {"DP-1", {-2560, 0, 2560, 1440}}},
       {-2000, 300, 1400, 900},
       std::nullopt},
      {"moved monitor, window already at the candidate",
       kSaved,
       {{"DP-1", {-2560, 0, 2560, 1440}}},
       {-2380, 120, 1400, 900},
       std::nullopt},
      {"window wider than the monitor goes to its left edge",
       wide,
       {{"DP-1", {5000, 0, 2560, 1440}}},
       {10, 10, 3000, 900},
       WindowPosition{5000, 0}},
      {"a negative offset is clamped to the origin",
       left_of_origin,
       {{"DP-1", {5000, 100, 2560, 1440}}},
       {10, 10, 1400, 900},
       WindowPosition{5000, 100}},
      {"no monitor matches by name or bounds",
       kSaved,
       {{"eDP-1", kLaptop}},
       {10, 10, 1400, 900},
       std::nullopt},
      {"no monitors at all", kSaved, {}, {10, 10, 1400, 900}, std::nullopt},
      {"an absent name never matches another absent name",
       unnamed,
       {{std::nullopt, kLaptop}},
       {10, 10, 1400, 900},
       std::nullopt},
      {"an absent name matches by bounds",
       unnamed,
       {{std::nullopt, kLaptop}, {std::nullopt, kSaved.monitor}},
       {10, 10, 1400, 900},
       WindowPosition{2100, 120}},
      // The name-only match comes first in the list, but name and bounds together win.
      {"name and bounds beat name alone",
       kSaved,
       {{"DP-1", {-2560, 0, 2560, 1440}}, {"DP-1", kSaved.monitor}},
       {10, 10, 1400, 900},
       WindowPosition{2100, 120}},
      {"name alone beats bounds alone",
       kSaved,
       {{"HDMI-2", kSaved.monitor}, {"DP-1", {-2560, 0, 2560, 1440}}},
       {10, 10, 1400, 900},
       WindowPosition{-2380, 120}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(compute_rehome_position(c.saved, c.monitors, c.current), c.expected) << c.what;
}

TEST(ComputeRehomePosition, RectanglesThatOnlyTouchDoNotOverlap) {
  EXPECT_FALSE(rects_overlap({0, 0, 100, 100}, {100, 0, 100, 100}));
  EXPECT_FALSE(rects_overlap({0, 0, 100, 100}, {0, 100, 100, 100}));
  EXPECT_TRUE(rects_overlap({0, 0, 101, 100}, {100, 0, 100, 100}));
  EXPECT_TRUE(rects_overlap({-10, -10, 20, 20}, {0, 0, 1, 1}));
  EXPECT_FALSE(rects_overlap({0, 0, 0, 0}, {0, 0, 10, 10}));
}

TEST(SavedPlacementRecord, IsCompactJsonInDeclaredOrder) {
  EXPECT_EQ(base::codec::write_compact(kSaved),
            R"({"monitor_name":"DP-1","monitor":{"x":1920,"y":0,"width":2560,"height":1440},)"
            R"("window":{"x":2100,"y":120,"width":1400,"height":900}})");
  const SavedPlacement unnamed{std::nullopt, {0, 0, 1, 1}, {-5, 0, 1, 1}};
  const std::string text = base::codec::write_compact(unnamed);
  EXPECT_TRUE(text.starts_with(R"({"monitor_name":null,)")) << text;
  auto back = base::codec::read_json<SavedPlacement>(text);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, unnamed);
  EXPECT_FALSE(base::codec::read_json<SavedPlacement>(R"({"monitor_name":"x"})"));
  EXPECT_FALSE(base::codec::read_json<SavedPlacement>(
      R"({"monitor_name":null,"monitor":{"x":0,"y":0,"width":-1,"height":1},)"
      R"("window":{"x":0,"y":0,"width":1,"height":1}})"));
}

} // namespace
} // namespace desktop::window
