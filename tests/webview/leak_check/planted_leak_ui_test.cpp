// The run's leak suppressions hold back what the toolkit keeps for the life of the process, not
// a leak made in work that the GTK main loop runs for us.
#include "fakes/run_program.hpp"
#include "webview/ui_fixtures.hpp"

#include <gtest/gtest.h>

namespace {

using PlantedLeakUi = webview_test::PrivateDisplayTest;

TEST_F(PlantedLeakUi, ALeakInAMainLoopTaskIsReportedDespiteTheSuppressions) {
  platform::SpawnOptions options;
  options.program = BF_PLANTED_LEAK;
  // The run's own suppressions file; the report then also lists what each entry held back,
  // which a failure shows.
  options.extra_env["LSAN_OPTIONS"] =
      std::string("suppressions=") + BF_LSAN_SUPPRESSIONS + ":print_suppressions=1";
  const std::string report = fakes::program_output(options);

  EXPECT_NE(report.find("Direct leak of 4321 byte(s) in 1 object(s) allocated from:"),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("leak_a_block_in_a_main_loop_task"), std::string::npos) << report;
}

} // namespace
