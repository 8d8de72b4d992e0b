// The profiler a remote launch names: the two built-in kinds in any case and with blanks
// around them, anything else a custom wrapper kept exactly as given.
#include "desktop/remote_api/handlers/resolve_profiler.hpp"

#include <gtest/gtest.h>

namespace desktop::remote_api {
namespace {

TEST(ResolveProfiler, PicksTheKindAndKeepsACustomProgramAsGiven) {
  struct Case {
    std::string given;
    launch::ProfilerKind kind;
    std::optional<std::string> program;
  };
  const Case cases[] = {
      {"nsys", launch::ProfilerKind::Nsys, std::nullopt},
      {" NSIGHT\t", launch::ProfilerKind::Nsys, std::nullopt},
      {"\u00a0VTune\u3000", launch::ProfilerKind::Vtune, std::nullopt},
      {"perf", launch::ProfilerKind::Custom, "perf"},
      {" /opt/My Tools/Wrap ", launch::ProfilerKind::Custom, " /opt/My Tools/Wrap "},
      {"nsys2", launch::ProfilerKind::Custom, "nsys2"},
      {"", launch::ProfilerKind::Custom, ""},
  };
  for (const Case& c : cases) {
    const auto spec = resolve_profiler(c.given, std::vector<std::string>{"--a", "b"});
    ASSERT_TRUE(spec) << c.given;
    EXPECT_EQ(spec->kind, c.kind) << c.given;
    EXPECT_EQ(spec->program, c.program) << c.given;
    EXPECT_EQ(spec->extra_args, (std::vector<std::string>{"--a", "b"})) << c.given;
  }
  EXPECT_TRUE(resolve_profiler("vtune", std::nullopt)->extra_args.empty());
  EXPECT_FALSE(resolve_profiler(std::nullopt, std::vector<std::string>{"--a"}))
      << "arguments without a profiler are a normal launch";
}

} // namespace
} // namespace desktop::remote_api
