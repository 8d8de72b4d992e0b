#include "desktop/process/process.hpp"

#include "base/log/log.hpp"
#include "base/log/panic.hpp"
#include "base/runtime/runtime.hpp"
#include "desktop/process/child_output.hpp"
#include "desktop/process/command_line.hpp"
#include "platform/host.hpp"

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

bool is_regular_file(const std::filesystem::path& path) {
  std::error_code ignored;
  return std::filesystem::is_regular_file(path, ignored);
}

} // namespace

std::expected<platform::Child, AppError>
spawn_command_line(std::string_view source, const std::filesystem::path& working_dir,
                   const environment::EnvMap& variables, std::string_view label,
                   std::string_view kind, bool own_process_group) {
  auto tokens = tokenize_command_line(source, variables);
  if (!tokens)
    return std::unexpected(
        internal_error(fmt::format("Failed to parse {}: {}", kind, tokens.error().message())));

  if (auto* shell = std::get_if<ShellRoute>(&*tokens)) {
    base::log::debug(kProcessLogTarget, "[{}] using shell fallback: {}", label, shell->reason);
    ShellCommand command = shell_command(platform::host(), source);
    auto child = platform::spawn(child_options(command.program, std::move(command.args),
                                               working_dir, variables, own_process_group));
    if (!child)
      return std::unexpected(
          internal_error(fmt::format("Failed to spawn {}: {}", kind, child.error().message())));
    return std::move(*child);
  }

  auto& args = std::get<std::vector<std::string>>(*tokens);
  if (args.empty() || args.front().empty())
    return std::unexpected(internal_error(
        fmt::format("Failed to spawn {}: command parsed to empty program name", kind)));
  base::log::debug(kProcessLogTarget, "[{}] direct-spawn: {} ({} args)", label, args.front(),
                   args.size() - 1);

  std::filesystem::path program = resolve_program(
      args.front(), working_dir, platform::host().executable_suffix, is_regular_file);
  std::vector<std::string> rest(std::make_move_iterator(args.begin() + 1),
                                std::make_move_iterator(args.end()));
  auto child = platform::spawn(
      child_options(program, std::move(rest), working_dir, variables, own_process_group));
  if (!child)
    return std::unexpected(
        internal_error(fmt::format("Failed to spawn {}: {}{}", kind, child.error().message(),
                                   start_hint(child.error(), program))));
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
