#include "desktop/commands/launch/hython_commands.hpp"

#include "desktop/context/managed_state.hpp"
#include "desktop/launch/hython.hpp"

namespace desktop::commands::launch {

std::expected<desktop::launch::HythonResult, AppError>
run_hython(const context::CommandContext& context, std::string project_id,
           std::optional<std::string> code, std::optional<std::string> script_path,
           std::optional<std::vector<std::string>> args, std::optional<bool> use_dev_overrides,
           std::optional<std::uint64_t> timeout_secs, std::optional<std::uint64_t> max_memory_mb) {
  // The cloud client is needed only for a team project; a personal one runs without it.
  const auto api = context::managed_state<api::ApiClient>(context);
  const desktop::launch::HythonRun run{
      std::move(project_id), std::move(code), std::move(script_path), std::move(args),
      use_dev_overrides,     timeout_secs,    max_memory_mb};
  return desktop::launch::run_hython_script(run, api ? *api : nullptr,
                                            desktop::launch::dev_build_reporter(context.app));
}

} // namespace desktop::commands::launch
