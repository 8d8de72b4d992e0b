// The pure rules of a launch: the profiler's command line, the launch log header, the limits of
// a headless run, the Houdini majors a dev build is told, the splitting of build output and the
// bound on the lines kept of it, the package verification's records, and the order in which dev
// launches take their turn.
#include "desktop/launch/dev_build.hpp"
#include "desktop/launch/dev_build_state.hpp"
#include "desktop/launch/dev_launch_gate.hpp"
#include "desktop/launch/env.hpp"
#include "desktop/launch/hython.hpp"
#include "desktop/launch/log_file.hpp"
#include "desktop/launch/profiled_command.hpp"
#include "desktop/launch/progress.hpp"
#include "desktop/projects/verify_packages.hpp"
#include "fakes/test_time.hpp"

#include "base/codec/json.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace desktop::launch {
namespace {

using Args = std::vector<std::string>;

TEST(ProfiledCommand, EachKindWrapsTheExecutableLast) {
  const std::filesystem::path base = "/home/u/.brackenfold/logs/profiles/p-20260101-000000";
  auto nsys = build_profiled_command({ProfilerKind::Nsys, std::nullopt, {"--trace=cuda"}},
                                     "/opt/hfs/bin/houdini", base);
  ASSERT_TRUE(nsys);
  EXPECT_EQ(nsys->program, "nsys");
  EXPECT_EQ(nsys->args, (Args{"profile", "-o", base.string(), "--force-overwrite=true",
                              "--trace=cuda,opengl,nvtx", "--sample=none", "--cpuctxsw=none",
                              "--trace=cuda", "/opt/hfs/bin/houdini"}));
  EXPECT_EQ(nsys->report_path, base.string() + ".nsys-rep");

  auto vtune = build_profiled_command({ProfilerKind::Vtune, "  /opt/vtune  ", {}}, "h", base);
  ASSERT_TRUE(vtune);
  EXPECT_EQ(vtune->program, "/opt/vtune");
  EXPECT_EQ(vtune->args, (Args{"-collect", "gpu-offload", "-r", base.string(), "--", "h"}));
  EXPECT_EQ(vtune->report_path, base);

  auto custom = build_profiled_command({ProfilerKind::Custom, "rr", {"record"}}, "h", base);
  ASSERT_TRUE(custom);
  EXPECT_EQ(custom->args, (Args{"record", "h"}));
  EXPECT_FALSE(custom->report_path);

  // A blank program is no program: the known kinds take their default, custom has none.
  EXPECT_EQ(build_profiled_command({ProfilerKind::Nsys, "   ", {}}, "h", base)->program, "nsys");
  auto blank = build_profiled_command({ProfilerKind::Custom, " ", {}}, "h", base);
  ASSERT_FALSE(blank);
  EXPECT_EQ(blank.error().code, ErrorCode::ValidationError);
  EXPECT_EQ(blank.error().message,
            "profiler 'custom' requires a 'program' (the wrapper executable to run)");
}

TEST(LaunchHeader, ShowsOnlyHarmlessValuesAndCountsBytesOfTheRest) {
  const environment::EnvMap env{{"BF_DEBUG", "0"},
                                {"API_KEY", "s\xC3\xA9"
                                            "cret"},
                                {"HOUDINI_PACKAGE_DIR", "/p/.zel/packages"},
                                {"BF_PROJECT_NAME", "Shot"}};
  EXPECT_EQ(format_launch_header("p1", "20.5", "/opt/hfs20.5/bin/houdini", "/p", env),
            "  project: p1\n  houdini: 20.5\n  executable: /opt/hfs20.5/bin/houdini\n"
            "  project_dir: /p\n  env:\n"
            "  API_KEY=<redacted len=7>\n  BF_DEBUG=0\n  BF_PROJECT_NAME=<redacted len=4>\n"
            "  HOUDINI_PACKAGE_DIR=/p/.zel/packages");
}

TEST(IdentityEnv, UserNameFallsBackToTheMailboxAndSkipsEmptyOnes) {
  EXPECT_EQ(identity_user_name("ada", "x@y"), "ada");
  EXPECT_EQ(identity_user_name(std::nullopt, "grace@example.com"), "grace");
  EXPECT_EQ(identity_user_name(std::nullopt, "nobody"), "nobody");
  EXPECT_EQ(identity_user_name(std::nullopt, "@example.com"), std::nullopt);
}

TEST(LaunchProgress, InstallingMessageIsSingularForOnePackage) {
  EXPECT_EQ(installing_packages_message(1), "Installing 1 package...");
  EXPECT_EQ(installing_packages_message(3), "Installing 3 packages...");
}

TEST(HythonLimits, ClampTimeAndMemory) {
  constexpr std::uint64_t kMiB = 1024 * 1024;
  struct Case {
    std::optional<std::uint64_t> timeout, memory;
    std::uint64_t machine_mb;
    std::uint64_t want_timeout;
    bool want_watchdog;
    std::uint64_t want_cap;
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt, 32768, 120, true, 16384},
      {0, 0, 32768, 1, false, 0},
      {5000, 100, 32768, 1800, true, 256},
      {30, 999999, 32768, 30, true, 32768},
      {std::nullopt, std::nullopt, 200, 120, true, 128},
  };
  for (const auto& c : cases) {
    const auto limits = hython_limits(c.timeout, c.memory, c.machine_mb * kMiB);
    EXPECT_EQ(limits.timeout_secs, c.want_timeout);
    EXPECT_EQ(limits.watchdog, c.want_watchdog);
    if (c.want_watchdog) {
      EXPECT_EQ(limits.cap_mb, c.want_cap);
    }
  }
}

TEST(DevBuild, HoudiniMajorsAreTheValidOnesAscendingOnce) {
  std::vector<HoudiniInstallation> installs(5);
  const char* versions[] = {"21.0.440", "20.5.370", "20.0.100", "19.5.1", "x.1"};
  for (std::size_t i = 0; i < installs.size(); ++i) {
    installs[i].version = versions[i];
    installs[i].is_valid = i != 3;
  }
  EXPECT_EQ(installed_houdini_majors(installs), (Args{"20", "21"}));
  EXPECT_TRUE(installed_houdini_majors({}).empty());
}

TEST(DevBuild, OutputSplitsIntoLinesWithoutLineEndsAndWithValidText) {
  LineSplitter splitter;
  Args lines;
  const auto keep = [&](std::string line) { lines.push_back(std::move(line)); };
  splitter.feed("one\r\ntw", keep);
  splitter.feed("o\nbad \xFF byte\nlast", keep);
  splitter.end(keep);
  EXPECT_EQ(lines, (Args{"one", "two", "bad \xEF\xBF\xBD byte", "last"}));
}

TEST(PackageIssues, KindAndLatestFollowTheListedVersions) {
  const std::vector<projects::ListedVersion> listed{
      {"2.0.0", true}, {"1.5.0", false}, {"1.0.0", true}};
  const std::vector<projects::ListedVersion> all_yanked{{"2.0.0", true}};
  EXPECT_FALSE(projects::build_package_issues("acme/tools", listed));
  EXPECT_FALSE(projects::build_package_issues("acme/tools@1.5.0", listed));
  EXPECT_EQ(base::codec::write_compact(*projects::build_package_issues("acme/tools@1.0.0", listed)),
            R"({"spec":"acme/tools@1.0.0","slug":"acme/tools","pinnedVersion":"1.0.0",)"
            R"("kind":"versionYanked","latestVersion":"1.5.0"})");
  EXPECT_EQ(projects::build_package_issues("acme/tools@9", listed)->kind,
            projects::PackageIssueKind::VersionUnavailable);
  EXPECT_EQ(base::codec::write_compact(*projects::build_package_issues("acme/tools", all_yanked)),
            R"({"spec":"acme/tools","slug":"acme/tools","pinnedVersion":null,)"
            R"("kind":"noUsableVersion","latestVersion":null})");
  EXPECT_EQ(projects::build_package_issues("a@b@2.0", all_yanked)->slug, "a@b");
  // An "@" first or last does not cut: the whole spec is the package.
  for (const char* spec : {"acme/tools@", "@tools"}) {
    const auto parts = projects::cut_package_spec(spec);
    EXPECT_EQ(parts.slug, spec);
    EXPECT_FALSE(parts.pinned);
  }
  EXPECT_EQ(projects::new_package_issue("x@", "x@", "", projects::PackageIssueKind::VersionYanked,
                                        std::nullopt)
                .pinned_version,
            "");
}

TEST(DevBuildBuffer, KeepsTheNewestLinesAndCountsTheRest) {
  DevBuildBuffer buffer;
  buffer.begin(DevBuildStart{1, "release", buffer.next_seq()});
  const std::size_t total = DevBuildBuffer::kMaxLines + 3;
  for (std::size_t i = 1; i <= total; ++i)
    buffer.append(DevBuildLine{"stdout", std::to_string(i), buffer.next_seq()});
  auto snapshot = buffer.snapshot();
  ASSERT_EQ(snapshot.lines.size(), DevBuildBuffer::kMaxLines);
  EXPECT_EQ(snapshot.lines.front().text, "4");
  EXPECT_EQ(snapshot.lines.back().text, std::to_string(total));
  EXPECT_EQ(snapshot.dropped_lines, 3u);

  // The next build starts with nothing kept or dropped, its numbers still going up.
  buffer.begin(DevBuildStart{1, "debug", buffer.next_seq()});
  snapshot = buffer.snapshot();
  EXPECT_TRUE(snapshot.lines.empty());
  EXPECT_EQ(snapshot.dropped_lines, 0u);
  EXPECT_EQ(snapshot.start->seq, total + 2);
}

TEST(DevLaunchGate, WaitersTakeTheirTurnInOrder) {
  DevLaunchGate gate;
  auto first = gate.try_acquire();
  ASSERT_TRUE(first.held());
  EXPECT_FALSE(gate.try_acquire().held());
  std::mutex mutex;
  std::vector<int> order;
  std::atomic<int> waiting{0};
  std::vector<std::thread> waiters;
  for (int i = 0; i < 3; ++i) {
    waiters.emplace_back([&, i] {
      ++waiting;
      auto permit = gate.acquire();
      std::lock_guard lock(mutex);
      order.push_back(i);
    });
    // Each waiter is in line before the next one starts.
    while (waiting.load() != i + 1)
      std::this_thread::yield();
    std::this_thread::sleep_for(fakes::scaled(std::chrono::milliseconds(20)));
  }
  first.release();
  for (auto& waiter : waiters)
    waiter.join();
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
  EXPECT_TRUE(gate.try_acquire().held());
}

} // namespace
} // namespace desktop::launch
