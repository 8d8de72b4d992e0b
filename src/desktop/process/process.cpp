#include "desktop/process/process.hpp"

#include "base/log/log.hpp"
#include "base/log/panic.hpp"
#include "base/runtime/runtime.hpp"
#include "desktop/process/child_output.hpp"
#include "platform/host.hpp"
#include "zel/core/script_run/command_tokens.hpp"

#include <fmt/core.h>

#include <system_error>

namespace desktop::process {

namespace {

AppError internal_error(std::string message) {
  return AppError{ErrorCode::InternalError, std::move(message), std::nullopt};
}

platform::SpawnOptions child_options(std::filesystem::path program, std::vector<std::string> args,
                                     const std::filesystem::path& working_dir,
                                     const environment::EnvMap& variables, bool own_process_group) {
  platform::SpawnOptions options;
  options.own_process_group = own_process_group;
  options.program = std::move(program);
  options.args = std::move(args);
  options.working_dir = working_dir;
  options.extra_env = variables;
  options.in = platform::Stdio::null();
  options.out = platform::Stdio::pipe();
  options.err = platform::Stdio::pipe();
  options.hide_console_window = true;
  return options;
}

std::string start_hint(const platform::SpawnError& error, const std::filesystem::path& program) {
  if (!program.has_parent_path())
    return {};
  switch (error.kind) {
  case platform::SpawnError::Kind::NotFound:
    return fmt::format(" \u2014 no such file: {}", program.string());
  case platform::SpawnError::Kind::PermissionDenied:
    return fmt::format(" \u2014 could not execute {}", program.string());
  case platform::SpawnError::Kind::WorkingFolder:
  case platform::SpawnError::Kind::Other: break;
  }
  return {};
}

} // namespace

std::expected<platform::Child, AppError>
spawn_command_line(std::string_view source, const std::filesystem::path& working_dir,
                   const environment::EnvMap& variables, std::string_view label,
                   std::string_view kind, bool own_process_group) {
  auto plan = zel::core::plan_command_line(source, working_dir, variables);
  if (!plan) {
    if (const auto* tokens = std::get_if<zel::core::TokenizeError>(&plan.error()))
      return std::unexpected(
          internal_error(fmt::format("Failed to parse {}: {}", kind, tokens->message())));
    return std::unexpected(internal_error(
        fmt::format("Failed to spawn {}: {}", kind, std::get<1>(plan.error()).message())));
  }
  if (plan->shell_reason)
    base::log::debug(kProcessLogTarget, "[{}] using shell fallback: {}", label,
                     *plan->shell_reason);
  else
    base::log::debug(kProcessLogTarget, "[{}] direct-spawn: {} ({} args)", label,
                     plan->written_program, plan->args.size());
  auto child = platform::spawn(child_options(plan->program, std::move(plan->args), working_dir,
                                             variables, own_process_group));
  if (!child)
    return std::unexpected(internal_error(fmt::format(
        "Failed to spawn {}: {}{}", kind, child.error().message(),
        plan->shell_reason ? std::string() : start_hint(child.error(), plan->program))));
  return std::move(*child);
}

std::expected<platform::Child, AppError>
spawn_script_process(std::string_view source, const std::filesystem::path& working_dir,
                     const environment::EnvMap& variables, std::string_view label) {
  base::runtime::Runtime* runtime = base::runtime::Runtime::current();
  if (runtime == nullptr)
    base::panic("spawn_script_process must run on a thread of the runtime");

  // A script leads a process group of its own, so that a cancel ends what it started too.
  auto child = spawn_command_line(source, working_dir, variables, label, "script",
                                  /*own_process_group=*/true);
  if (!child)
    return child;
  runtime->post_blocking([label = std::string(label), pipe = child->take_stdout()]() mutable {
    log_child_output(std::move(label), std::move(pipe), false);
  });
  runtime->post_blocking([label = std::string(label), pipe = child->take_stderr()]() mutable {
    log_child_output(std::move(label), std::move(pipe), true);
  });
  return child;
}

} // namespace desktop::process
