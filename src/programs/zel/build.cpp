// `zel build`: the package's prepack steps for a build profile, one after another, each as the
// program's development build prepares it, its output going straight to this terminal.
#include "programs/zel/commands.hpp"

#include <cstdio>
#include <cstdlib>

#include "base/text/utf8.hpp"
#include "platform/process/process.hpp"
#include "programs/zel/output.hpp"
#include "programs/zel/package_folder.hpp"
#include "zel/core/script_run/command_tokens.hpp"
#include "zel/core/script_run/prepack.hpp"

namespace zel_cli {
namespace {

struct StepFailure {
  std::string message;
};

// The exit code of the step named `step`, or why it could not run.
std::expected<int, StepFailure> run_step(std::string_view step,
                                         const zel::core::PreparedScript& prepared) {
  auto plan =
      zel::core::plan_command_line(prepared.command_line, prepared.working_dir, prepared.env);
  if (!plan)
    return std::unexpected(
        StepFailure{std::visit([](const auto& error) { return error.message(); }, plan.error())});
  // Named in a failure to start it: a missing program is the usual cause.
  const std::string program = base::text::path_to_utf8_lossy(plan->program);
  platform::SpawnOptions options;
  options.program = plan->program;
  options.args = std::move(plan->args);
  options.working_dir = prepared.working_dir;
  options.extra_env = prepared.env;
  options.in = platform::Stdio::null();
  auto child = platform::spawn(options);
  if (!child)
    return std::unexpected(StepFailure{
        fmt::format("Failed to spawn {} ({}): {}", step, program, child.error().message())});
  auto status = child->wait();
  if (!status)
    return std::unexpected(
        StepFailure{"Failed to wait for build process: " + status.error().message()});
  return status->code;
}

} // namespace

int run_build(const std::string& given, const std::string& profile) {
  auto opened = open_package_folder(given);
  if (!opened)
    return fail(opened.error().message());
  const std::filesystem::path& folder = opened->folder;
  const zel::package::PackageManifest& manifest = opened->manifest;
  const auto steps = zel::core::prepack_steps(manifest, profile);
  if (steps.empty()) {
    say(fmt::format("Nothing to build: [stage].prepack is empty for profile {}", profile));
    return kExitOk;
  }

  std::optional<std::string> majors;
  if (const char* given_majors = std::getenv("ZEL_HOUDINI_MAJORS")) {
    say(fmt::format("Using ZEL_HOUDINI_MAJORS={} from the environment", given_majors));
    majors = given_majors;
  }
  say(fmt::format("=== Building {} (profile: {}) ===", manifest.package.path.text(), profile));
  const auto variables = zel::core::prepack_variables(manifest, profile, majors);
  for (const std::string& step : steps) {
    say("prepack: " + step);
    auto prepared = zel::core::prepare_prepack_step(manifest, folder, step, variables,
                                                    [](std::string_view status) { say(status); });
    if (!prepared)
      return fail(zel::core::prepack_error_message(prepared.error()));
    say("$ " + prepared->command_line);
    auto code = run_step(step, *prepared);
    if (!code)
      return fail(code.error().message);
    if (*code != 0)
      return fail(zel::core::prepack_exit_message(step, *code));
  }
  say(fmt::format("Built {} ({} step{})", manifest.package.path.text(), steps.size(),
                  steps.size() == 1 ? "" : "s"));
  return kExitOk;
}

} // namespace zel_cli
