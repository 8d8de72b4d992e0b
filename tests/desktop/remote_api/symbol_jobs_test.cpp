// The debug-symbol install jobs, run when the test says so by an install the test answers: one
// running job per build, its end recorded for polling.
#include "desktop/remote_api/handlers/symbol_jobs.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace desktop::remote_api {
namespace {

using Json = nlohmann::json;

Json job(const std::string& status, Json error = nullptr) {
  return Json{{"job_id", "symbols-20.5-410"}, {"status", status}, {"error", std::move(error)}};
}

TEST(SymbolJobs, OneRunningJobPerBuildWhoseEndIsPolled) {
  SymbolJobs jobs;
  struct Install {
    std::string version, build;
    std::optional<std::string> organization;
  };
  std::vector<Install> installs;
  std::expected<void, AppError> outcome =
      std::unexpected(AppError{ErrorCode::HoudiniError, "Houdini 20.5.410 is not installed"});
  const InstallSymbols install = [&](std::string version, std::string build,
                                     std::optional<std::string> organization) {
    installs.push_back({version, build, organization});
    return outcome;
  };
  std::vector<std::function<void()>> queued;
  const RunSymbolsJob later = [&](std::function<void()> run) { queued.push_back(std::move(run)); };
  const Json args{{"version", "20.5"}, {"build_number", "410"}, {"organization", "studio"}};
  const Json poll{{"job_id", "symbols-20.5-410"}};

  EXPECT_EQ(jobs.start(args, install, later).value(), job("running"));
  EXPECT_EQ(jobs.start(args, install, later).value(), job("running")) << "the same job";
  ASSERT_EQ(queued.size(), 1u);
  EXPECT_EQ(jobs.status(poll).value(), job("running"));
  queued[0]();
  ASSERT_EQ(installs.size(), 1u);
  EXPECT_EQ(installs[0].version, "20.5");
  EXPECT_EQ(installs[0].build, "410");
  EXPECT_EQ(installs[0].organization, "studio");
  EXPECT_EQ(jobs.status(poll).value(), job("failed", "Houdini 20.5.410 is not installed"));

  // A build whose job has ended may be installed again.
  outcome = {};
  EXPECT_EQ(jobs.start(args, install, later).value(), job("running"));
  ASSERT_EQ(queued.size(), 2u);
  queued[1]();
  EXPECT_EQ(jobs.status(poll).value(), job("complete"));
}

TEST(SymbolJobs, RefusalsStartNothing) {
  SymbolJobs jobs;
  const InstallSymbols install = [](std::string, std::string, std::optional<std::string>) {
    ADD_FAILURE() << "no install may start";
    return std::expected<void, AppError>();
  };
  const RunSymbolsJob run = [](std::function<void()> job) { job(); };
  for (const Json& args : {Json{{"version", ""}, {"build_number", "410"}},
                           Json{{"version", "20.5"}, {"build_number", ""}}}) {
    const auto refused = jobs.start(args, install, run);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, ErrorCode::ValidationError);
    EXPECT_EQ(refused.error().message, "version and build_number are required");
  }
  EXPECT_FALSE(jobs.start(Json{{"version", "20.5"}}, install, run));
  EXPECT_EQ(jobs.status(Json{{"job_id", "symbols-1-2"}}).error().message,
            "unknown symbols install job 'symbols-1-2'");
}

} // namespace
} // namespace desktop::remote_api
