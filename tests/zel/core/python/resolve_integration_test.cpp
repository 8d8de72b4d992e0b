#include "zel/core/python/resolve.hpp"

#include "zel/core/python/uv_fixture.hpp"
#include "zel/core/python/venv_manager.hpp"

#include <gtest/gtest.h>

namespace zel::core::python_test {
namespace {

namespace fs = std::filesystem;
using Resolution = UvFixture;

constexpr PythonVersion k311{3, 11, std::nullopt};

TEST_F(Resolution, CompilesTheRequirementsFileForTheVersion) {
  const std::vector<std::string> lines = {"  numpy>=1.20,<1.25  ", "Requests[socks]"};
  auto resolved = resolve_python_dependencies(lines, k311);
  ASSERT_TRUE(resolved) << resolved.error().message();
  EXPECT_EQ(resolved->packages,
            (std::map<std::string, std::string>{{"numpy", "1.24.0"}, {"requests", "2.31.0"}}));
  EXPECT_EQ(resolved->python_version, k311);

  auto patched = resolve_python_dependencies(std::vector<std::string>{"", "  "}, {3, 11, 4});
  ASSERT_TRUE(patched) << patched.error().message();
  EXPECT_TRUE(patched->packages.empty());

  const auto runs = uv_.runs();
  ASSERT_EQ(runs.size(), 4u);
  EXPECT_EQ(runs[0].args, (std::vector<std::string>{"python", "install", "3.11"}));
  ASSERT_EQ(runs[1].args.size(), 5u);
  EXPECT_EQ(runs[1].args[0] + " " + runs[1].args[1], "pip compile");
  EXPECT_EQ(fs::path(runs[1].args[2]).parent_path(), fs::temp_directory_path());
  EXPECT_EQ(runs[1].args[3] + " " + runs[1].args[4], "--python-version 3.11");
  // Blank requirements still run uv, on an empty file; a patch goes along as written.
  EXPECT_EQ(runs[2].args, (std::vector<std::string>{"python", "install", "3.11.4"}));
  EXPECT_EQ(runs[3].args[4], "3.11.4");
  for (const auto& run : runs)
    EXPECT_EQ(run.env.size(), 6u);
  EXPECT_FALSE(fs::exists(runs[1].args[2]));
  EXPECT_FALSE(fs::exists(runs[3].args[2]));

  // The managed Python of 3.11 is installed once in this run.
  ASSERT_TRUE(resolve_python_dependencies(std::vector<std::string>{"numpy"}, k311));
  EXPECT_EQ(uv_.runs().size(), 5u);
}

TEST_F(Resolution, FailuresNameTheCommandAndDeleteTheFile) {
  {
    fakes::ScopedEnv fail("FAKE_UV_FAIL", "pip compile");
    auto failed = resolve_python_dependencies(std::vector<std::string>{"numpy"}, k311);
    ASSERT_FALSE(failed);
    const std::string file = uv_.runs().back().args[2];
    EXPECT_EQ(failed.error().message(), "UV command `uv pip compile " + file +
                                            " --python-version 3.11` failed: error: scripted "
                                            "failure of `uv pip compile`\n");
    EXPECT_FALSE(fs::exists(file));
  }
  auto unknown = resolve_python_dependencies(std::vector<std::string>{"nosuch>=1"}, k311);
  ASSERT_FALSE(unknown);
  ASSERT_TRUE(unknown.error().is<PythonError::UvCommand>());
  EXPECT_NE(unknown.error().message().find("no version of nosuch>=1"), std::string::npos);

  fakes::ScopedEnv fail("FAKE_UV_FAIL", "python install");
  auto no_python = resolve_python_dependencies(std::vector<std::string>{"numpy"}, {3, 13, {}});
  ASSERT_FALSE(no_python);
  EXPECT_EQ(no_python.error().message(), "Failed to install managed Python 3.13: error: scripted "
                                         "failure of `uv python install`\n");
}

// Without a network, what uv fetched before answers: the same resolution runs offline, an
// installed Python and an environment's packages serve from the cache, and what the cache never
// held is named. A uv that can reach its index never runs offline.
TEST_F(Resolution, WithoutTheIndexTheCacheAnswersAndNamesWhatItLacks) {
  const std::vector<std::string> lines = {"numpy>=1.20"};
  auto online = resolve_python_dependencies(lines, k311);
  ASSERT_TRUE(online) << online.error().message();
  ASSERT_TRUE(VenvManager(home_.path() / "venvs").ensure_venv(*online, {}));
  for (const auto& run : uv_.runs())
    EXPECT_EQ(std::count(run.args.begin(), run.args.end(), "--offline"), 0);

  // A new run of the program, with no network.
  managed_python_cache().installed.clear();
  uv_.clear_runs();
  fakes::ScopedEnv unreachable("FAKE_UV_INDEX_UNREACHABLE", "1");
  auto offline = resolve_python_dependencies(lines, k311);
  ASSERT_TRUE(offline) << offline.error().message();
  EXPECT_EQ(*offline, *online);
  auto runs = uv_.runs();
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0].args, (std::vector<std::string>{"python", "install", "3.11"}))
      << "an installed Python needs no network";
  EXPECT_EQ(runs[2].args, (std::vector<std::string>{"pip", "compile", runs[1].args[2],
                                                    "--python-version", "3.11", "--offline"}));
  EXPECT_TRUE(logged("The Python package index cannot be reached; running `uv pip compile " +
                     runs[1].args[2] + " --python-version 3.11` from uv's cache"));
  // An environment made anew takes its packages from the cache too.
  auto rebuilt = VenvManager(home_.path() / "venvs-again").ensure_venv(*offline, {});
  ASSERT_TRUE(rebuilt) << rebuilt.error().message();
  EXPECT_EQ(uv_.runs().back().args.back(), "--offline");

  struct Case {
    std::vector<std::string> lines;
    PythonVersion python;
    std::string missing;
  };
  const std::vector<Case> cases = {
      {{"numpy", "requests", "typing-extensions"}, k311, "requests, typing-extensions"},
      {{"numpy"}, {3, 13, {}}, "Python 3.13"},
  };
  for (const Case& c : cases) {
    auto failed = resolve_python_dependencies(c.lines, c.python);
    ASSERT_FALSE(failed) << c.missing;
    ASSERT_TRUE(failed.error().is<PythonError::IndexUnreachable>()) << failed.error().message();
    EXPECT_EQ(failed.error().message(), "The Python package index cannot be reached, and uv's "
                                        "cache has nothing for " +
                                            c.missing + "; connect once to fetch it");
  }
  ResolvedDependencySet never_installed = *online;
  never_installed.packages["requests"] = "2.31.0";
  auto uncached = VenvManager(home_.path() / "venvs-new").ensure_venv(never_installed, {});
  ASSERT_FALSE(uncached);
  EXPECT_EQ(uncached.error().message(), "The Python package index cannot be reached, and uv's "
                                        "cache has nothing for requests==2.31.0; connect once to "
                                        "fetch it");
}

} // namespace
} // namespace zel::core::python_test
