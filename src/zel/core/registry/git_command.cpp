#include "zel/core/registry/git_command.hpp"

#include "platform/fs/file.hpp"

namespace zel::core {

std::expected<GitRun, platform::SpawnError> run_git(std::vector<std::string> args,
                                                    const std::filesystem::path& working_dir) {
  platform::SpawnOptions options{
      .program = "git",
      .args = std::move(args),
      .working_dir = working_dir,
      // Without a terminal to answer, a credential prompt would wait for ever.
      .extra_env = {{"GIT_TERMINAL_PROMPT", "0"}},
      .in = platform::Stdio::null(),
      .out = platform::Stdio::null(),
      .err = platform::Stdio::pipe(),
      .hide_console_window = true,
  };
  auto child = platform::spawn(options);
  if (!child)
    return std::unexpected(child.error());
  GitRun run;
  const platform::UniqueFd errors = child->take_stderr();
  char buffer[4096];
  for (;;) {
    auto n = platform::fs::read_some(errors.get(), buffer, sizeof buffer);
    if (!n || *n == 0)
      break;
    run.error_output.append(buffer, *n);
  }
  auto status = child->wait();
  if (!status)
    return std::unexpected(platform::SpawnError{.kind = platform::SpawnError::Kind::Other,
                                                .os_error = status.error().value()});
  run.status = *status;
  return run;
}

} // namespace zel::core
