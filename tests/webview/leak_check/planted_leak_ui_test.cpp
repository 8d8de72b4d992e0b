// The run's leak suppressions hold back what the toolkit keeps for the life of the process, not
// a leak made in work that the GTK main loop runs for us: a block or a GLib object.
#include "fakes/run_program.hpp"
#include "webview/ui_fixtures.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using PlantedLeakUi = webview_test::PrivateDisplayTest;

// What `planted_leak KIND` reports, run with the run's own suppressions file; the report then
// also lists what each entry held back, which a failure shows.
std::string report_of(const char* kind) {
  platform::SpawnOptions options;
  options.program = BF_PLANTED_LEAK;
  options.args = {kind};
  options.extra_env["LSAN_OPTIONS"] =
      std::string("suppressions=") + BF_LSAN_SUPPRESSIONS + ":print_suppressions=1";
  return fakes::program_output(options);
}

TEST_F(PlantedLeakUi, ALeakInAMainLoopTaskIsReportedDespiteTheSuppressions) {
  const std::string report = report_of("block");
  EXPECT_NE(report.find("Direct leak of 4321 byte(s) in 1 object(s) allocated from:"),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("leak_a_block_in_a_main_loop_task"), std::string::npos) << report;
}

// GLib hands out objects from its own slices, which LeakSanitizer cannot see into, unless the
// run sets G_SLICE=always-malloc, as scripts/test --sanitize does.
TEST_F(PlantedLeakUi, AGlibObjectNeverReleasedIsReported) {
  const char* slices = std::getenv("G_SLICE");
  ASSERT_EQ(std::string_view(slices != nullptr ? slices : ""), "always-malloc")
      << "the sanitizer run checks for leaks with G_SLICE=always-malloc";
  // Its stack ends in GLib's allocator, which keeps no frame pointer: the object's size, which
  // nothing else has, names it.
  const std::string report = report_of("gobject");
  EXPECT_NE(report.find("Direct leak of 200 byte(s) in 1 object(s) allocated from:"),
            std::string::npos)
      << report;
}

} // namespace
