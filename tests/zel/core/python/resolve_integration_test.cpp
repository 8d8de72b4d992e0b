#include "zel/core/python/resolve.hpp"

#include "zel/core/python/uv_fixture.hpp"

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

} // namespace
} // namespace zel::core::python_test
