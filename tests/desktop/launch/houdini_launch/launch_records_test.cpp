// The small records around a launch: the dev-build events and their snapshot as the front-end
// gets them, a package's scripts, and the profiler kind in both of its accepted shapes.
#include "desktop/launch/dev_build_events.hpp"
#include "desktop/launch/profiler.hpp"
#include "desktop/packages/scripts_types.hpp"

#include "base/codec/json.hpp"
#include "base/codec/value.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace desktop::launch {
namespace {

using base::codec::write_compact;

TEST(DevBuildEventsJson, EveryKeyIsWrittenNullsIncluded) {
  // A build with nothing to build: never emitted, only returned.
  DevBuildOutcome nothing_to_build;
  nothing_to_build.success = true;
  EXPECT_EQ(write_compact(nothing_to_build),
            R"({"ran":false,"success":true,"packagesBuilt":0,"failedPackage":null,)"
            R"("logPath":null,"seq":0})");
  EXPECT_EQ(write_compact(DevBuildOutcome{.ran = true,
                                          .success = false,
                                          .packages_built = 1,
                                          .failed_package = "acme/tools",
                                          .log_path = "/tmp/build.log",
                                          .seq = 4294967295u}),
            R"({"ran":true,"success":false,"packagesBuilt":1,"failedPackage":"acme/tools",)"
            R"("logPath":"/tmp/build.log","seq":4294967295})");
  EXPECT_EQ(write_compact(DevBuildSnapshot{}),
            R"({"start":null,"lines":[],"outcome":null,"launchError":null,"droppedLines":0})");
  const DevBuildSnapshot replay{
      .start = DevBuildStart{.packages = 2, .profile = "debug", .seq = 7},
      .lines = {DevBuildLine{.stream = "info", .text = "building", .seq = 8}},
      .outcome = std::nullopt,
      .launch_error = DevBuildLaunchError{.message = "Houdini not found", .seq = 9},
  };
  EXPECT_EQ(write_compact(replay),
            R"({"start":{"packages":2,"profile":"debug","seq":7},)"
            R"("lines":[{"stream":"info","text":"building","seq":8}],"outcome":null,)"
            R"("launchError":{"message":"Houdini not found","seq":9},"droppedLines":0})");
}

TEST(PackageScriptsJson, ADescriptionThatIsNoneIsNull) {
  packages::PackageScripts scripts;
  scripts.package_name = "acme/tools";
  scripts.package_version = "1.2.0";
  scripts.scripts.push_back(packages::ScriptEntry{"bake", "python bake.py", "Bake", std::nullopt});
  EXPECT_EQ(write_compact(scripts),
            R"({"packageName":"acme/tools","packageVersion":"1.2.0","scripts":[{"name":"bake",)"
            R"("command":"python bake.py","label":"Bake","description":null}]})");
  EXPECT_EQ(write_compact(packages::PackageScripts{"a/b", "0.1.0", {}}),
            R"({"packageName":"a/b","packageVersion":"0.1.0","scripts":[]})");
}

TEST(ProfilerKindJson, ANameOrAMapWithOneNullMember) {
  struct Case {
    std::string value;
    std::string result;
  } cases[] = {
      {R"("nsys")", "nsys"},
      {R"("custom")", "custom"},
      {R"({"vtune":null})", "vtune"},
      {R"("NSYS")", "unknown variant `NSYS`, expected one of `nsys`, `vtune`, `custom`"},
      {R"({"Nsys":null})", "unknown variant `Nsys`, expected one of `nsys`, `vtune`, `custom`"},
      {R"({})", "invalid value: map, expected map with a single key"},
      {R"({"nsys":null,"vtune":null})", "invalid value: map, expected map with a single key"},
      // Its own word for the unit, unlike the project's variable methods ("unit variant").
      {R"({"nsys":1})", "invalid type: integer `1`, expected unit"},
      {R"({"vtune":"x"})", "invalid type: string \"x\", expected unit"},
      {R"(5)", "invalid type: integer `5`, expected string or map"},
      {R"(["nsys"])", "invalid type: sequence, expected string or map"},
      {R"(null)", "invalid type: null, expected string or map"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    auto kind = base::codec::read_value<ProfilerKind>(nlohmann::json::parse(c.value));
    EXPECT_EQ(kind ? write_compact(*kind) : kind.error().message(),
              kind ? "\"" + c.result + "\"" : c.result);
  }
}

} // namespace
} // namespace desktop::launch
