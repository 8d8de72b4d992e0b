// The run's race suppressions hold back what libraries do among their own threads, never a race
// of ours on data we pass through GLib: the race check is shown live by a race it must report.
#include "fakes/run_program.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

// What `planted_race KIND` reports, run with the run's own suppressions file. GLib's own
// magazines pass small blocks from thread to thread under locks the checker cannot see: the
// child gets the system allocator, as scripts/test --tsan gives the whole run, so that the
// test reads the same report however it is started.
std::string report_of(const char* kind) {
  platform::SpawnOptions options;
  options.program = BF_PLANTED_RACE;
  options.args = {kind};
  options.extra_env["G_SLICE"] = "always-malloc";
  options.extra_env["TSAN_OPTIONS"] =
      std::string("suppressions=") + BF_TSAN_SUPPRESSIONS + " print_suppressions=1";
  return fakes::program_output(options);
}

TEST(PlantedRace, ARaceOfOursOnDataPassedThroughGlibIsReportedDespiteTheSuppressions) {
  struct Case {
    const char* kind;
    const char* ours;
  } cases[] = {
      {"strdup", "write_the_planted_buffer"},
      {"slist", "read_the_planted_node"},
  };
  for (const auto& c : cases) {
    const std::string report = report_of(c.kind);
    EXPECT_NE(report.find("WARNING: ThreadSanitizer: data race"), std::string::npos)
        << c.kind << ":\n"
        << report;
    EXPECT_NE(report.find(c.ours), std::string::npos) << c.kind << ":\n" << report;
  }
}

} // namespace
